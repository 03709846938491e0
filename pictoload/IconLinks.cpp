#include "pictoload/IconLinks.h"

#include <gumbo.h>

#include <functional>

namespace quillmar::pictoload {

namespace {

bool isIconRel(const QString& rel)
{
    const QString normalised = rel.simplified().toLower();
    return normalised == u"icon" || normalised == u"shortcut icon" || normalised == u"apple-touch-icon"
        || normalised == u"apple-touch-icon-precomposed";
}

void collectLinks(const GumboNode* node, const QUrl& page, QList<QUrl>& links)
{
    if (node->type != GUMBO_NODE_ELEMENT) {
        return;
    }
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_LINK) {
        const GumboAttribute* rel = gumbo_get_attribute(&element.attributes, "rel");
        const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
        if (rel && href && isIconRel(QString::fromUtf8(rel->value))) {
            links.append(page.resolved(QUrl(QString::fromUtf8(href->value).trimmed())));
        }
    }
    for (unsigned int i = 0; i < element.children.length; ++i) {
        collectLinks(static_cast<const GumboNode*>(element.children.data[i]), page, links);
    }
}

} // namespace

QList<QUrl> IconLinks::find(const QByteArray& html, const QUrl& page)
{
    QList<QUrl> found;
    if (!html.isEmpty()) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
        collectLinks(output->root, page, found);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    found.append(page.resolved(QUrl(QStringLiteral("/favicon.ico"))));
    QList<QUrl> candidates;
    for (const QUrl& url : found) {
        if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && !candidates.contains(url)) {
            candidates.append(url);
            if (candidates.size() == MaxCandidates) {
                break;
            }
        }
    }
    return candidates;
}

} // namespace quillmar::pictoload
