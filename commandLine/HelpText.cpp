#include "HelpText.h"

HelpText& HelpText::column(size_t column) {
    column_ = column;
    return *this;
}

HelpText& HelpText::option(const std::string& name,
                           std::initializer_list<const char*> description) {
    return lines("  " + name, 2, description);
}

HelpText& HelpText::together(const std::string& names,
                             std::initializer_list<const char*> description) {
    return lines("  " + names, 3, description);
}

HelpText& HelpText::lines(const std::string& start, size_t longGap,
                          std::initializer_list<const char*> description) {
    const size_t gap = start.size() < column_ ? column_ - start.size() : longGap;
    std::string indent = start + std::string(gap, ' ');
    for (const char* descriptionLine : description) {
        text_ += indent + descriptionLine + "\n";
        indent.assign(column_, ' ');
    }
    return *this;
}

HelpText& HelpText::line(const std::string& text) {
    text_ += text + "\n";
    return *this;
}

HelpText& HelpText::text(const std::string& lines) {
    text_ += lines;
    return *this;
}
