#pragma once

#include <memory>

#include "core/Crypto/DigestUpdatable.h"

using EVP_MD = struct evp_md_st;
using EVP_MD_CTX = struct evp_md_ctx_st;

namespace quillmar {

// An `Updatable` over one of OpenSSL's message digests.
class EvpDigest : public Updatable {
public:
    explicit EvpDigest(const EVP_MD* md);

    QByteArray update(QByteArrayView bytes, bool isLast = false) override;

private:
    void start();

    struct ContextDeleter {
        void operator()(EVP_MD_CTX* context) const;
    };

    const EVP_MD* m_md;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> m_context;
};

} // namespace quillmar
