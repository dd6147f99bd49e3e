// IP fax addresses: a host by name or address, as a fax driver connects to it.
#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "zentorix/numbers/phonebook_check.h"

namespace zentorix::numbers {

namespace {

bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// RFC 1123 host name: dot-separated labels of 1..63 letters, digits and
// hyphens, not beginning or ending with a hyphen; the last label is not all
// digits (that would be a mistyped IPv4 address).
bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.back() == '.') host.remove_suffix(1);
    std::string_view last;
    while (true) {
        std::size_t dot = host.find('.');
        std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), isLabelCharacter)) {
            return false;
        }
        last = label;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAddress(int family, std::string_view text) {
    unsigned char buffer[16];
    return inet_pton(family, std::string(text).c_str(), buffer) == 1;
}

bool isPort(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535;
}

}  // namespace

bool isValidIpFaxAddress(std::string_view text) {
    if (std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        std::string_view user = text.substr(0, at);
        if (user.empty() || std::any_of(user.begin(), user.end(),
                                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; })) {
            return false;
        }
        text.remove_prefix(at + 1);
    }
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos || !isAddress(AF_INET6, text.substr(1, close - 1))) return false;
        std::string_view rest = text.substr(close + 1);
        return rest.empty() || (rest.front() == ':' && isPort(rest.substr(1)));
    }
    if (isAddress(AF_INET6, text)) return true;
    if (std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        if (!isPort(text.substr(colon + 1))) return false;
        text = text.substr(0, colon);
    }
    return isAddress(AF_INET, text) || isHostName(text);
}

}  // namespace zentorix::numbers
