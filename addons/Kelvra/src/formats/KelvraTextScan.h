#pragma once

#include <functional>
#include <string>

// Program text read by hand, left to right, in constant stack. The readers' patterns run
// over whatever a program holds (up to 1 MiB, possibly on one line), where std::regex's
// executor recurses once a character and runs out of stack. Spaces, word characters and
// digits are those of the GLSL text: \s, \w and \d in a regular expression.
class KelvraTextScan {
public:
    explicit KelvraTextScan(const std::string& text) : text_(text) {}

    void skipSpaces();
    // At least one space, then every space after it.
    bool skipSomeSpaces();
    bool take(char c);
    // `word` and no word character right after it.
    bool takeWord(const std::string& word);
    // A preprocessor line's start: any spaces, `#`, any spaces and the word `name`.
    bool takeDirective(const std::string& name);
    // The longest run of digits, or of word characters, from here ("" when there is none).
    std::string takeDigits();
    std::string takeWordCharacters();
    // The longest run of characters that are none of `stops`.
    std::string takeAllBut(const std::string& stops);
    std::string rest() const { return text_.substr(at_); }
    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string takeWhile(bool (*accept)(char));

    const std::string& text_;
    size_t at_ = 0;
};

bool kelvraIsSpace(char c);
bool kelvraIsWordCharacter(char c);

// Calls `visit` with every word of the text in order: each longest run of word
// characters, as the GLSL names and numbers stand in it.
void kelvraForEachWord(const std::string& text,
                       const std::function<void(const std::string&)>& visit);

// Whether `name` is `prefix` followed by one or more digits and nothing else; `number`
// gets their value, or -1 when it does not fit an int.
bool kelvraIsNumberedName(const std::string& name, const std::string& prefix,
                          int* number = nullptr);
