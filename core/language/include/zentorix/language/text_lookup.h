#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

#include "zentorix/ids/string_id.h"

namespace zentorix {

// How every part of the editor asks for a numbered text of the current
// language: by its StringId, or by a number made at run time (a command's
// prompt, a control's caption). Empty when nothing is bound.
class TextLookup {
public:
    TextLookup() = default;
    template <typename Lookup, typename = std::enable_if_t<std::is_invocable_r_v<QString, Lookup, int> &&
                                                           !std::is_same_v<std::decay_t<Lookup>, TextLookup>>>
    TextLookup(Lookup lookup) : lookup_(std::move(lookup)) {}  // NOLINT: lambdas convert implicitly

    QString operator()(StringId id) const { return (*this)(toInt(id)); }
    QString operator()(int id) const { return lookup_ ? lookup_(id) : QString(); }
    explicit operator bool() const { return static_cast<bool>(lookup_); }

private:
    std::function<QString(int)> lookup_;
};

}  // namespace zentorix
