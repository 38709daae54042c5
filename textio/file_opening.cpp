/*
 * Sorts names and close statuses by comparing text without regard to ASCII case, and opens files
 * by trying access modes in turn. openOrCreate turns to creation only after an open attempt
 * reports the file as not found, so an existing file that refuses access is never replaced.
 * deviceNamed does not trim its argument: "CON " matches no device unless withoutBlanks has been
 * applied first.
 */
#include "textio/file_opening.h"

namespace textio {
namespace {

bool isBlank(char c) { return c == ' '; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Both loops in openOrCreate keep the first mode that succeeds, so the mode allowing most has to
// stand first.
constexpr platform::Access accessOrder[] = {platform::Access::readWrite, platform::Access::readOnly,
                                            platform::Access::writeOnly};

}  // namespace

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

Device deviceNamed(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // "NUL.txt" gives the stem "NUL" and is a device; "NUL.a.txt" gives "NUL.a" and is not.
    std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    if (sameLetters(stem, "CON")) return Device::console;
    if (sameLetters(stem, "NUL")) return Device::null;
    static constexpr std::string_view others[] = {"PRN",  "AUX",  "COM1", "COM2", "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "LPT4"};
    for (std::string_view other : others) {
        if (sameLetters(stem, other)) return Device::absent;
    }
    return Device::none;
}

OpenedFile openOrCreate(Terminator& terminator, const char* name, std::string_view shownName) {
    platform::Files& files = terminator.system();
    OpenedFile opened;
    platform::Failure failure = platform::Failure::none;
    bool missing = false;
    for (platform::Access access : accessOrder) {
        failure = files.openExisting(name, access, opened.handle);
        if (failure == platform::Failure::none) return opened;
        if (failure == platform::Failure::notFound) {
            missing = true;
            break;
        }
        // Any other cause than the access would only be hidden by a weaker mode.
        if (failure != platform::Failure::accessDenied) break;
    }
    if (missing) {
        for (platform::Access access : accessOrder) {
            failure = files.createNew(name, access, opened.handle);
            if (failure == platform::Failure::none) {
                opened.created = true;
                return opened;
            }
            if (failure == platform::Failure::exists) break;  // made by someone else meanwhile
        }
    }
    // Raises the cause of the last attempt only. This call must not return, as there is no opened
    // file to hand back.
    terminator.raiseFileFailure(FileOperation::open, failure, StatementKind::open, shownName);
}

CloseStatus closeStatus(const char* status, std::size_t length) {
    // A null status counts as empty whatever `length` says. Leading blanks are kept, so " KEEP" is
    // invalid while "keep " is accepted.
    std::string_view text(status == nullptr ? "" : status, status == nullptr ? 0 : length);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || sameLetters(text, "KEEP")) return CloseStatus::keep;
    if (sameLetters(text, "DELETE")) return CloseStatus::remove;
    return CloseStatus::invalid;
}

}  // namespace textio
