/*
 * Gives each test key pair as a function-local static, so its blob and PEM fixtures are read at
 * most once per test process. A pair holds the public blob, the SealPublicKey built from it and a
 * reader for the private half.
 */
#pragma once

// The test-only key pairs of tests/fixtures/seal, loaded once.

#include <cstdint>
#include <string>
#include <vector>

#include "seal_test_reader.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange::testing {

struct TestKeyPair {
    std::vector<std::uint8_t> blob;
    SealPublicKey publicKey;
    SealTestReader reader;

    // Members initialise in declaration order, so blob is filled before publicKey is built from
    // it; a blob SealKeyIdOf refuses gets a default key id.
    TestKeyPair(SealKeyKind kind, const std::string& name)
        : blob(ReadFixture("seal/" + name + ".blob")),
          publicKey{kind, blob, SealKeyIdOf(blob).value_or(SealKeyId{})},
          reader(std::string(ZENTORIX_FIXTURES_DIR) + "/seal/" + name + ".pem") {}
};

inline const TestKeyPair& TestKey3072() {
    static const TestKeyPair key(SealKeyKind::Rsa3072, "test_only_rsa3072");
    return key;
}

inline const TestKeyPair& TestKey2048() {
    static const TestKeyPair key(SealKeyKind::Rsa2048, "test_only_rsa2048");
    return key;
}

}  // namespace zentorix::interchange::testing
