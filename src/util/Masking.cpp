#include "util/Masking.h"

#include <cctype>
#include <string_view>

namespace {

// The key of a "key=value" part, trimmed and lower-cased.
std::string KeyOf(std::string_view part)
{
    const size_t first = part.find_first_not_of(' ');
    const size_t last = part.find_last_not_of(' ');
    std::string key;
    if (first != std::string_view::npos) {
        for (char c : part.substr(first, last - first + 1)) {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

// "key=value;" pairs of an ODBC connection string: the values of PWD and PASSWORD, braced or not.
std::string MaskConnectionString(const std::string& text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        const size_t semicolon = text.find(';', pos);
        const bool hasValue = eq != std::string::npos && (semicolon == std::string::npos || eq < semicolon);
        const std::string key = hasValue ? KeyOf(std::string_view(text).substr(pos, eq - pos)) : std::string();
        const bool secret = key == "pwd" || key == "password";
        size_t end = text.size();
        if (!hasValue) {
            end = semicolon == std::string::npos ? text.size() : semicolon;
        } else {
            // A braced value may hold ';'.
            size_t value = eq + 1;
            if (value < text.size() && text[value] == '{') {
                const size_t close = text.find('}', value);
                value = close == std::string::npos ? text.size() : close;
            }
            end = text.find(';', value);
            if (end == std::string::npos) {
                end = text.size();
            }
        }
        if (secret) {
            out.append(text, pos, eq + 1 - pos).append(kMaskedText);
        } else {
            out.append(text, pos, end - pos);
        }
        if (end < text.size()) {
            out += ';';
        }
        pos = end + 1;
    }
    return out;
}

// scheme://user:password@host/...: the password part.
std::string MaskUrl(const std::string& text, size_t schemeEnd)
{
    const size_t authority = schemeEnd + 3;
    size_t authorityEnd = text.find_first_of("/?#", authority);
    if (authorityEnd == std::string::npos) {
        authorityEnd = text.size();
    }
    const size_t at = text.rfind('@', authorityEnd);
    if (at == std::string::npos || at < authority) {
        return text;
    }
    const size_t colon = text.find(':', authority);
    if (colon == std::string::npos || colon > at) {
        return text;
    }
    return text.substr(0, colon + 1) + kMaskedText + text.substr(at);
}

} // namespace

std::string MaskedPassword(const std::string& password, bool show)
{
    return show || password.empty() ? password : kMaskedText;
}

std::string MaskedAddress(const std::string& address, bool show)
{
    if (show) {
        return address;
    }
    const size_t scheme = address.find("://");
    if (scheme != std::string::npos && address.find_first_of(";=") > scheme) {
        return MaskUrl(address, scheme);
    }
    if (address.find('=') != std::string::npos) {
        return MaskConnectionString(address);
    }
    return address;
}
