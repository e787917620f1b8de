#include "KelvraTextScan.h"

#include <cctype>
#include <climits>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool kelvraIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool kelvraIsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

void KelvraTextScan::skipSpaces() {
    takeWhile(kelvraIsSpace);
}

bool KelvraTextScan::skipSomeSpaces() {
    return !takeWhile(kelvraIsSpace).empty();
}

bool KelvraTextScan::take(char c) {
    if (atEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
}

bool KelvraTextScan::takeWord(const std::string& word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    const size_t after = at_ + word.size();
    if (after < text_.size() && kelvraIsWordCharacter(text_[after])) return false;
    at_ = after;
    return true;
}

bool KelvraTextScan::takeDirective(const std::string& name) {
    skipSpaces();
    if (!take('#')) return false;
    skipSpaces();
    return takeWord(name);
}

std::string KelvraTextScan::takeDigits() {
    return takeWhile(isDigit);
}

std::string KelvraTextScan::takeWordCharacters() {
    return takeWhile(kelvraIsWordCharacter);
}

std::string KelvraTextScan::takeAllBut(const std::string& stops) {
    const size_t end = std::min(text_.find_first_of(stops, at_), text_.size());
    const std::string taken = text_.substr(at_, end - at_);
    at_ = end;
    return taken;
}

std::string KelvraTextScan::takeWhile(bool (*accept)(char)) {
    const size_t start = at_;
    while (!atEnd() && accept(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
}

void kelvraForEachWord(const std::string& text,
                       const std::function<void(const std::string&)>& visit) {
    for (size_t at = 0; at < text.size();) {
        if (!kelvraIsWordCharacter(text[at])) {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < text.size() && kelvraIsWordCharacter(text[at])) ++at;
        visit(text.substr(start, at - start));
    }
}

bool kelvraIsNumberedName(const std::string& name, const std::string& prefix, int* number) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    long long value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!isDigit(name[i])) return false;
        value = value > INT_MAX ? value : value * 10 + (name[i] - '0');
    }
    if (number != nullptr) *number = value > INT_MAX ? -1 : static_cast<int>(value);
    return true;
}
