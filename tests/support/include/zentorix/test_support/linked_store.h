#pragma once

#include "zentorix/core/store_binding.h"
#include "zentorix/store.h"

namespace zentorix::testing {

// The store linked into the benchmark, bound as the editor binds the loaded one.
inline const core::StoreApi& linkedStore() {
    static const core::StoreApi api = [] {
        core::StoreApi store;
#define ZENTORIX_STORE_FUNCTION(name) store.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
        return store;
    }();
    return api;
}

}  // namespace zentorix::testing
