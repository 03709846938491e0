#include "core/VaultWeb/VaultDownloadReader.h"

#include <string>
#include <string_view>

#include <simdjson.h>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AnswerBody.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/VaultDownloadLayout.h"
#include "core/VaultWeb/VaultDownloadReading.h"
#include "core/VaultWeb/VaultDownloadValues.h"

namespace quillmar {

// The reader's own pieces; this file is compiled alone.
using namespace vaultdownload;

static_assert(AnswerBodySlack >= qsizetype(simdjson::SIMDJSON_PADDING), "answers are read in place");

std::optional<GetVaultResponse> VaultDownloadReader::read(const QByteArray& answer)
{
    return read(answer, AnswerShape::of(answer));
}

qint64 VaultDownloadReader::indexBudget(qsizetype size)
{
    return IndexBaseBudget + IndexBytesPerStructural * (qint64(size) / BytesPerStructural);
}

std::optional<GetVaultResponse> VaultDownloadReader::read(const QByteArray& answer, const AnswerShape& shape)
{
    return read(answer, shape, ItemBatches);
}

std::optional<GetVaultResponse> VaultDownloadReader::read(
    const QByteArray& answer, const AnswerShape& shape, const Batches& batches)
{
    // simdjson indexes every structural character of the text, four bytes each, before it reads a
    // value: a text of small values ("[0,0,0…") would take four times its size. Such an answer, or one
    // nested deeper than an answer may, is left to the tree decoder, which parses it only within its
    // own budget (`QMJSONDecoder::TreeBudget`) and refuses it unparsed otherwise. The budget holds for
    // the whole text, which is indexed at once when it cannot be read in batches.
    if (shape.depth > QMJSONDecoder::MostNesting) {
        return std::nullopt;
    }
    if (const qint64 index = IndexBytesPerStructural * qint64(shape.structurals); index > indexBudget(answer.size())) {
        QMLogger::vault().error(u"The download of %{public}ld bytes holds %{public}ld structural characters, more than "
                                u"its reader indexes (%{public}ld MiB of index for at most %{public}ld MiB): left to "
                                u"the tree decoder",
            { qint64(answer.size()), qint64(shape.structurals), index >> 20, indexBudget(answer.size()) >> 20 });
        return std::nullopt;
    }
    // The parser reads up to its padding past the text's end: in place when the buffer has that much
    // room (the transport leaves it), else from a copy.
    QByteArray copy;
    const QByteArray* text = &answer;
    if (answer.capacity() - answer.size() < qsizetype(simdjson::SIMDJSON_PADDING)) {
        copy.reserve(answer.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        copy.append(answer);
        text = &copy;
    }
    const std::string_view whole(text->constData(), std::size_t(text->size()));
    const json::OptionsScope scope(QMJSONDecoder::options());
    try {
        // The answer's object is parsed without the elements of its large lists, which are parsed a
        // batch at a time: the index is that of a batch, not of the whole answer (400 MB for a download
        // of small items at its limit).
        const std::optional<Layout> layout = layoutOf(whole, batches);
        const std::string_view outer = layout ? std::string_view(layout->outer) : whole;
        Reading reading(whole);
        const Pieces outerPieces = layout ? layout->outerPieces : Pieces { { 0, 0 } };
        reading.parsing(outer, outerPieces);
        ondemand::parser parser;
        ondemand::document document = take(parser.iterate(outer.data(), outer.size(),
            layout ? layout->outer.capacity() : std::size_t(text->size()) + simdjson::SIMDJSON_PADDING));

        ondemand::parser batchParser;
        std::string batchText;
        if (layout) {
            if (batchParser.allocate(layout->largestBatch + 2) != simdjson::SUCCESS) {
                throw LeftToTreeDecoder {};
            }
            batchText.reserve(layout->largestBatch + 2 + simdjson::SIMDJSON_PADDING);
        }
        // Each batch's elements between brackets, as a list of their own.
        const auto readBatches = [&](const Layout::BatchedList& list, const auto& readList) {
            for (const auto& [first, last] : list.batches) {
                batchText.assign(1, '[');
                batchText.append(whole.substr(first, last - first));
                batchText.push_back(']');
                reading.parsing(batchText, { { 0, first - 1 } });
                ondemand::document batch
                    = take(batchParser.iterate(batchText.data(), batchText.size(), batchText.capacity()));
                ondemand::array elements = take(batch.get_array());
                readList(elements, batch);
                if (batch.current_location().error() != simdjson::OUT_OF_BOUNDS) {
                    throw LeftToTreeDecoder {};
                }
            }
            reading.parsing(outer, outerPieces);
        };

        GetVaultResponse response;
        int vaultDataSeen = 0;
        for (auto field : take(document.get_object())) {
            ondemand::field member = take(std::move(field));
            const std::string_view key = memberKey(member);
            if (!isPlainKey(key)) {
                return std::nullopt;
            }
            ondemand::value value = member.value();
            const Layout::BatchedList* batched
                = layout ? layout->listAt(std::size_t(value.raw_json_token().data() - outer.data())) : nullptr;
            if (key != "vaultData") {
                checkValue(value);
                if (batched) {
                    readBatches(*batched, [](ondemand::array& elements, ondemand::document&) {
                        for (auto element : elements) {
                            checkValue(take(std::move(element)));
                        }
                    });
                }
                continue;
            }
            if (++vaultDataSeen > 1) {
                return std::nullopt;
            }
            if (take(value.type()) != ondemand::json_type::array) {
                return std::nullopt;
            }
            ondemand::array elements = take(value.get_array());
            const auto readList = [&reading, &response](ondemand::array& list, ondemand::document& in) {
                for (auto element : list) {
                    reading.readElement(take(std::move(element)), in, response);
                }
            };
            // Counted first, so that the list of items is made once instead of growing, and copied,
            // as they arrive: by the cut when it is read in batches, else by a quick pass over the
            // list's structure.
            if (batched) {
                response.vaultData.reserve(batched->elements);
                readList(elements, document);
                readBatches(*batched, readList);
            } else {
                response.vaultData.reserve(qsizetype(take(elements.count_elements())));
                readList(elements, document);
            }
        }
        // Anything after the answer's object is for the tree decoder to reject.
        if (vaultDataSeen != 1 || document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
            return std::nullopt;
        }
        return response;
    } catch (const LeftToTreeDecoder&) {
        return std::nullopt;
    }
}

} // namespace quillmar
