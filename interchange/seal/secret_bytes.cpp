/*
 * Implements the memory wipe behind SecretBytes with OPENSSL_cleanse.
 */
#include "zentorix/interchange/secret_bytes.h"

#include <openssl/crypto.h>

namespace zentorix::interchange {

void ClearSecretMemory(void* data, std::size_t size) {
    OPENSSL_cleanse(data, size);
}

}  // namespace zentorix::interchange
