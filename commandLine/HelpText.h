#pragma once

#include <initializer_list>
#include <string>

// The option lines of a usage text: each option two spaces in, its description from a
// column, the description's further lines indented to that column. An option too long for
// its column stands two spaces before its description; options that only go together,
// named on one line, stand three spaces before theirs.
class HelpText {
public:
    explicit HelpText(size_t column) : column_(column) {}

    // The column of the descriptions from here on.
    HelpText& column(size_t column);
    HelpText& option(const std::string& name, std::initializer_list<const char*> description);
    HelpText& together(const std::string& names, std::initializer_list<const char*> description);
    // A line as it is, for text between or around the options.
    HelpText& line(const std::string& text);
    HelpText& text(const std::string& lines);

    const std::string& usage() const { return text_; }

private:
    HelpText& lines(const std::string& start, size_t longGap,
                    std::initializer_list<const char*> description);

    size_t column_;
    std::string text_;
};
