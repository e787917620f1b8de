#include "ofSession.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace {

constexpr const char* kMagic = "kelvra-session";
constexpr int kVersion = 1;

// Reads lines and says where a problem lies.
class SessionReader {
public:
    SessionReader(const std::string& path, std::istream& in) : path(path), in(in) {}

    bool next(std::string& line) {
        if (!std::getline(in, line)) return false;
        ++number;
        return true;
    }
    bool fail(std::string& reason, const std::string& what) const {
        // An empty file's problem is on its first line.
        reason = path + ":" + std::to_string(std::max(number, 1)) + ": " + what;
        return false;
    }

private:
    const std::string& path;
    std::istream& in;
    int number = 0;
};

// The whole text as a decimal int of at least `least`.
bool parseInt(const std::string& text, int least, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end && value >= least;
}

// "<a><separator><b>", both whole numbers of at least `least`.
bool parsePair(const std::string& text, char separator, int least, int& a, int& b) {
    const size_t at = text.find(separator);
    return at != std::string::npos && parseInt(text.substr(0, at), least, a) &&
           parseInt(text.substr(at + 1), least, b);
}

bool parseKeys(const std::string& text, std::vector<int>& keys) {
    keys.clear();
    if (text == "-") return true;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        int key = 0;
        if (!parseInt(text.substr(start, comma - start), 0, key)) return false;
        if (!keys.empty() && key <= keys.back()) return false;
        keys.push_back(key);
        start = comma + 1;
    }
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < line.size()) {
        const size_t space = std::min(line.find(' ', start), line.size());
        parts.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return parts;
}

bool readHeader(SessionReader& reader, std::string& reason) {
    std::string line;
    if (!reader.next(line)) return reader.fail(reason, "empty file, not a session");
    const std::vector<std::string> parts = words(line);
    if (parts.size() != 2 || parts[0] != kMagic) {
        return reader.fail(reason, "not a session file (it should begin with \"" +
                                       std::string(kMagic) + " " + std::to_string(kVersion) +
                                       "\")");
    }
    int version = 0;
    if (!parseInt(parts[1], 0, version) || version != kVersion) {
        return reader.fail(reason, "session version \"" + parts[1] +
                                       "\" is not one this program reads (" +
                                       std::to_string(kVersion) + ")");
    }
    return true;
}

bool readSettings(SessionReader& reader, ofSession& session, std::string& reason) {
    std::string line;
    while (reader.next(line)) {
        if (line == "updates") return true;
        const size_t nameEnd = line.find(' ', 8);
        if (line.rfind("setting ", 0) != 0 || nameEnd == std::string::npos || nameEnd == 8) {
            return reader.fail(reason, "expected \"setting <name> <value>\" or \"updates\"");
        }
        const std::string name = line.substr(8, nameEnd - 8);
        if (session.setting(name)) return reader.fail(reason, "setting " + name + " given twice");
        session.settings.emplace_back(name, line.substr(nameEnd + 1));
    }
    return reader.fail(reason, "cut short before the updates");
}

bool parseUpdate(const std::string& line, ofSessionUpdate& frame) {
    const std::vector<std::string> parts = words(line);
    return parts.size() == 4 && parseInt(parts[0], 0, frame.frame) &&
           parsePair(parts[1], ',', -1000000, frame.pointerX, frame.pointerY) &&
           parsePair(parts[2], 'x', 1, frame.windowWidth, frame.windowHeight) &&
           parseKeys(parts[3], frame.keys);
}

bool readUpdates(SessionReader& reader, ofSession& session, std::string& reason) {
    std::string line;
    while (reader.next(line)) {
        const int count = static_cast<int>(session.updates.size());
        if (line.rfind("end ", 0) == 0) {
            int given = 0;
            if (!parseInt(line.substr(4), 0, given) || given != count) {
                return reader.fail(reason, "the end line does not count the " +
                                               std::to_string(count) + " updates before it");
            }
            if (reader.next(line)) return reader.fail(reason, "text after the end line");
            return true;
        }
        ofSessionUpdate update;
        if (!parseUpdate(line, update)) {
            return reader.fail(reason,
                               "expected \"<frame> <x>,<y> <width>x<height> <keys>\" or "
                               "\"end <n>\"");
        }
        const int least = count == 0 ? 0 : session.updates.back().frame;
        if (update.frame < least || (count == 0 && update.frame != 0)) {
            return reader.fail(reason, "frame " + std::to_string(update.frame) +
                                           (count == 0 ? " first; updates begin in frame 0"
                                                       : " after frame " + std::to_string(least)));
        }
        session.updates.push_back(std::move(update));
    }
    return reader.fail(reason, "cut short: no end line");
}

void writeKeys(FILE* out, const std::vector<int>& keys) {
    if (keys.empty()) std::fputc('-', out);
    for (size_t i = 0; i < keys.size(); ++i) std::fprintf(out, i ? ",%d" : "%d", keys[i]);
}

}  // namespace

const std::string* ofSession::setting(const std::string& name) const {
    for (const auto& [settingName, value] : settings) {
        if (settingName == name) return &value;
    }
    return nullptr;
}

bool ofReadSession(const std::string& path, ofSession& session, std::string& reason) {
    session = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open " + path;
        return false;
    }
    SessionReader reader(path, in);
    if (readHeader(reader, reason) && readSettings(reader, session, reason) &&
        readUpdates(reader, session, reason)) {
        return true;
    }
    session = {};
    return false;
}

bool ofSessionWriter::open(const std::string& path, const ofSessionSettings& settings,
                           std::string& reason) {
    updatesWritten_ = 0;
    for (const auto& [name, value] : settings) {
        if (name.empty() || name.find_first_of(" \n") != std::string::npos ||
            value.find('\n') != std::string::npos) {
            reason = "setting \"" + name + "\" cannot be written on one line";
            return false;
        }
    }
    if (!file_.open(path, reason)) return false;
    std::fprintf(file_.file(), "%s %d\n", kMagic, kVersion);
    for (const auto& [name, value] : settings) {
        std::fprintf(file_.file(), "setting %s %s\n", name.c_str(), value.c_str());
    }
    std::fputs("updates\n", file_.file());
    return true;
}

void ofSessionWriter::addUpdate(const ofSessionUpdate& update) {
    if (!isOpen()) return;
    FILE* out = file_.file();
    std::fprintf(out, "%d %d,%d %dx%d ", update.frame, update.pointerX, update.pointerY,
                 update.windowWidth, update.windowHeight);
    writeKeys(out, update.keys);
    std::fputc('\n', out);
    ++updatesWritten_;
}

bool ofSessionWriter::commit(std::string& reason) {
    if (!isOpen()) {
        reason = "no session file is open";
        return false;
    }
    std::fprintf(file_.file(), "end %d\n", updatesWritten_);
    return file_.commit(reason);
}
