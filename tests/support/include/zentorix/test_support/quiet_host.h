// A document host without a window: the document's calls to its list and
// title go nowhere, for tests of what the document does to the store.
#pragma once

#include <vector>

#include "zentorix/core/document.h"

namespace zentorix::testing {

class QuietHost : public core::DocumentHost {
public:
    void clearList() override {}
    void refillList() override {}
    void setWindowTitle(const QString&) override {}
    void addRecentFile(const QString&) override {}
    void oldFormatChanged(bool) override {}
    std::vector<uint16_t> listedIds() const override { return {}; }
};

}  // namespace zentorix::testing
