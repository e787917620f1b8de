#include "ofSession.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../app/ofWindowLimits.h"
#include "ofInputFile.h"

namespace {

constexpr const char* kMagic = "kelvra-session";
constexpr int kOldestVersion = 1;
constexpr int kNewestVersion = 2;

// Every setting a session may hold, and the version that brought it; the first four are
// the ones every session of the demo has.
struct KnownSetting {
    const char* name;
    int sinceVersion;
};
constexpr KnownSetting kKnownSettings[] = {
    {"picture", 1}, {"size", 1},      {"fit", 1},      {"fullscreen", 1}, {"resolution", 2},
    {"fps", 2},     {"rain-seed", 2}, {"view-key", 2}, {"clean", 2},      {"preset-keys", 2},
};
constexpr size_t kKnownSettingCount = sizeof(kKnownSettings) / sizeof(kKnownSettings[0]);

// What each kind of event carries: how many values, the first `words` of them any word
// and the rest numbers.
struct KnownEvent {
    const char* kind;
    size_t fewestValues, mostValues, words;
    const char* form;
};
constexpr KnownEvent kKnownEvents[] = {
    {"param", 2, 17, 1, "event param <name> <values...>"},
    {"drop", 4, 4, 0, "event drop <x> <y> <radius> <strength>"},
    {"restart", 0, 0, 0, "event restart"},
    {"overlay", 1, 1, 0, "event overlay <0|1>"},
};

// A picture path of the longest a system takes, or an event of many values, fits many
// times over; a longer line is not a session's.
constexpr size_t kLongestLine = 64 * 1024;

// The lines of a regular file, read through a buffer of its own, none longer than
// longestLine. A last line without its line feed is a line like the others.
class LineFile {
public:
    LineFile() = default;
    ~LineFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    bool open(const std::string& path, std::string& reason) {
        descriptor_ = ofOpenRegularFile(path, "a session file", reason);
        return descriptor_ >= 0;
    }

    // False at the end of the file, or with problem() set when it cannot be read further.
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            if (start_ == filled_ && !refill()) {
                ended_ = false;
                return !line.empty() && problem_.empty();
            }
            const char* begin = buffer_ + start_;
            const char* stop = static_cast<const char*>(std::memchr(begin, '\n', filled_ - start_));
            const size_t length = (stop ? stop : buffer_ + filled_) - begin;
            if (line.size() + length > kLongestLine) {
                problem_ = "a line longer than " + std::to_string(kLongestLine) +
                           " bytes, which no session has";
                return false;
            }
            line.append(begin, length);
            start_ += length + (stop ? 1 : 0);
            if (stop) {
                ended_ = true;
                return true;
            }
        }
    }
    const std::string& problem() const { return problem_; }
    // Whether the line next() gave ended in a line feed.
    bool lineEnded() const { return ended_; }

private:
    bool refill() {
        start_ = filled_ = 0;
        for (;;) {
            const ssize_t got = ::read(descriptor_, buffer_, sizeof(buffer_));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) problem_ = std::strerror(errno);
            if (got <= 0) return false;
            filled_ = static_cast<size_t>(got);
            return true;
        }
    }

    int descriptor_ = -1;
    char buffer_[64 * 1024];
    size_t start_ = 0, filled_ = 0;
    bool ended_ = false;
    std::string problem_;
};

// Reads lines and says where a problem lies.
class SessionReader {
public:
    SessionReader(const std::string& path, LineFile& in) : path_(path), in_(in) {}

    // False at the end of the file and when the file cannot be read further; problem()
    // then tells which.
    bool next(std::string& line) {
        if (!in_.next(line)) return false;
        ++number_;
        return true;
    }
    bool fail(std::string& reason, const std::string& what) const {
        // An empty file's problem is on its first line.
        reason = path_ + ":" + std::to_string(std::max(number_, 1)) + ": " + what;
        return false;
    }
    // After next() gave false: false and the reason when that was not the file's end.
    bool readToEnd(std::string& reason) const {
        if (in_.problem().empty()) return true;
        reason = path_ + ":" + std::to_string(number_ + 1) + ": " + in_.problem();
        return false;
    }
    bool lineEnded() const { return in_.lineEnded(); }

private:
    const std::string& path_;
    LineFile& in_;
    int number_ = 0;
};

// The whole text as a decimal number of at least `least`.
template <typename Number>
bool parseNumber(const std::string& text, Number least, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end && value >= least;
}

bool parseInt(const std::string& text, int least, int& value) {
    return parseNumber(text, least, value);
}

// "<a><separator><b>", both whole numbers of at least `least`.
bool parsePair(const std::string& text, char separator, int least, int& a, int& b) {
    const size_t at = text.find(separator);
    return at != std::string::npos && parseInt(text.substr(0, at), least, a) &&
           parseInt(text.substr(at + 1), least, b);
}

bool isFiniteNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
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

bool isWord(const std::string& text) {
    return !text.empty() && text.find_first_of(" \n\r") == std::string::npos;
}

const KnownSetting* knownSetting(const std::string& name) {
    for (const KnownSetting& known : kKnownSettings) {
        if (name == known.name) return &known;
    }
    return nullptr;
}

const KnownEvent* knownEvent(const std::string& kind) {
    for (const KnownEvent& known : kKnownEvents) {
        if (kind == known.kind) return &known;
    }
    return nullptr;
}

std::string versionsRead() {
    return std::to_string(kOldestVersion) + " or " + std::to_string(kNewestVersion);
}

// A file written on Windows says so, instead of failing on a version "1\r".
constexpr const char* kCarriageReturn =
    "the line ends in a carriage return (CR LF line ends, as Windows writes them); session "
    "lines end in a line feed alone";

bool endsInCarriageReturn(const std::string& line) {
    return !line.empty() && line.back() == '\r';
}

// The next line, checked as every line after the first is.
bool readLine(SessionReader& reader, std::string& line, std::string& reason, bool& ended) {
    ended = !reader.next(line);
    if (ended) return reader.readToEnd(reason);
    return !endsInCarriageReturn(line) || reader.fail(reason, kCarriageReturn);
}

bool readHeader(SessionReader& reader, ofSession& session, std::string& reason) {
    std::string line;
    if (!reader.next(line)) {
        return reader.readToEnd(reason) && reader.fail(reason, "empty file, not a session");
    }
    const bool crlf = endsInCarriageReturn(line);
    if (crlf) line.pop_back();
    const std::vector<std::string> parts = words(line);
    if (parts.size() != 2 || parts[0] != kMagic) {
        return reader.fail(reason, "not a session file (it should begin with \"" +
                                       std::string(kMagic) + " " + std::to_string(kNewestVersion) +
                                       "\")");
    }
    if (crlf) return reader.fail(reason, kCarriageReturn);
    int version = 0;
    if (!parseInt(parts[1], 0, version) || version < kOldestVersion || version > kNewestVersion) {
        return reader.fail(reason, "session version \"" + parts[1] +
                                       "\" is not one this program reads (" + versionsRead() + ")");
    }
    session.version = version;
    return true;
}

// Each name is looked up in the short table of known ones, so the settings read in
// linear time, and the first line that is not a known setting ends the read.
bool readSettings(SessionReader& reader, ofSession& session, std::string& reason) {
    bool seen[kKnownSettingCount] = {};
    std::string line;
    bool ended = false;
    while (true) {
        if (!readLine(reader, line, reason, ended)) return false;
        if (ended) break;
        if (line == "updates") return true;
        const size_t nameEnd = line.find(' ', 8);
        if (line.rfind("setting ", 0) != 0 || nameEnd == std::string::npos || nameEnd == 8) {
            return reader.fail(reason, "expected \"setting <name> <value>\" or \"updates\"");
        }
        const std::string name = line.substr(8, nameEnd - 8);
        const KnownSetting* known = knownSetting(name);
        if (!known || known->sinceVersion > session.version) {
            return reader.fail(reason, "unknown setting \"" + name + "\"");
        }
        bool& once = seen[known - kKnownSettings];
        if (once) return reader.fail(reason, "setting " + name + " given twice");
        once = true;
        session.settings.emplace_back(name, line.substr(nameEnd + 1));
    }
    return reader.fail(reason, "cut short before the updates");
}

bool parseUpdate(const std::vector<std::string>& parts, int version, ofSessionUpdate& update) {
    const size_t fields = version == 1 ? 4 : 5;
    if (parts.size() != fields || !parseInt(parts[0], 0, update.frame)) return false;
    update.timeMicros = -1;
    if (version > 1 && !parseNumber(parts[1], 0LL, update.timeMicros)) return false;
    return parsePair(parts[fields - 3], ',', -1000000, update.pointerX, update.pointerY) &&
           parsePair(parts[fields - 2], 'x', 1, update.windowWidth, update.windowHeight) &&
           parseKeys(parts[fields - 1], update.keys);
}

std::string updateForm(int version) {
    return version == 1 ? "\"<frame> <x>,<y> <width>x<height> <keys>\" or \"end <n>\""
                        : "\"<frame> <time> <x>,<y> <width>x<height> <keys>\", "
                          "\"event <kind> <values...>\" or \"end <n>\"";
}

// Whether an event of a known kind carries what that kind carries.
bool fits(const KnownEvent& known, const ofSessionEvent& event) {
    const size_t count = event.values.size();
    bool fitting = count >= known.fewestValues && count <= known.mostValues;
    for (size_t i = 0; fitting && i < count; ++i) {
        fitting = isWord(event.values[i]) && (i < known.words || isFiniteNumber(event.values[i]));
    }
    return fitting;
}

bool readEvent(SessionReader& reader, const std::vector<std::string>& parts,
               std::vector<ofSessionEvent>& pending, std::string& reason) {
    const KnownEvent* known = parts.size() > 1 ? knownEvent(parts[1]) : nullptr;
    if (!known) return reader.fail(reason, "expected an event: param, drop, restart or overlay");
    ofSessionEvent event{parts[1], std::vector<std::string>(parts.begin() + 2, parts.end())};
    if (!fits(*known, event)) {
        return reader.fail(reason, "expected \"" + std::string(known->form) + "\"");
    }
    pending.push_back(std::move(event));
    return true;
}

// More frames in a row without an update than this are not a window system's redraws
// between two idle steps: no live run shows them, and a replay would display them all.
constexpr int kLongestGap = 1000;

bool checkOrder(SessionReader& reader, const ofSession& session, const ofSessionUpdate& update,
                std::string& reason) {
    if (session.updates.empty()) {
        if (update.frame == 0) return true;
        return reader.fail(
            reason, "frame " + std::to_string(update.frame) + " first; updates begin in frame 0");
    }
    const ofSessionUpdate& last = session.updates.back();
    if (update.frame < last.frame) {
        return reader.fail(reason, "frame " + std::to_string(update.frame) + " after frame " +
                                       std::to_string(last.frame));
    }
    if (update.frame - last.frame > kLongestGap + 1) {
        return reader.fail(reason, "frame " + std::to_string(update.frame) + " after frame " +
                                       std::to_string(last.frame) + ": more than " +
                                       std::to_string(kLongestGap) +
                                       " frames without an update, which no live run shows");
    }
    if (update.timeMicros < last.timeMicros) {
        return reader.fail(reason, "time " + std::to_string(update.timeMicros) + " after time " +
                                       std::to_string(last.timeMicros));
    }
    return true;
}

bool readEnd(SessionReader& reader, const ofSession& session, const std::vector<std::string>& parts,
             bool eventsPending, std::string& reason) {
    int given = 0;
    if (parts.size() != 2 || !parseInt(parts[1], 0, given)) {
        return reader.fail(reason, "expected \"end <n>\", the number of updates");
    }
    const int count = static_cast<int>(session.updates.size());
    if (given != count) {
        return reader.fail(reason, "the end line does not count the " + std::to_string(count) +
                                       " updates before it");
    }
    if (eventsPending) {
        return reader.fail(reason,
                           "events after the last update (an event belongs to the "
                           "update line after it)");
    }
    std::string line;
    bool ended = false;
    if (!readLine(reader, line, reason, ended)) return false;
    return ended || reader.fail(reason, "text after the end line");
}

// A session cut short, where that is read, ends with its last whole line: a last line
// without its line feed was still being written, and the events before it belong to an
// update that never reached the file.
bool readUpdates(SessionReader& reader, ofSession& session, ofSessionCutShort cutShort,
                 std::string& reason) {
    std::vector<ofSessionEvent> pending;
    std::string line;
    bool ended = false;
    const bool readCutShort = cutShort == ofSessionCutShort::read;
    while (true) {
        if (!readLine(reader, line, reason, ended)) return false;
        if (ended || (readCutShort && !reader.lineEnded())) break;
        const std::vector<std::string> parts = words(line);
        if (!parts.empty() && parts[0] == "end") {
            return readEnd(reader, session, parts, !pending.empty(), reason);
        }
        if (session.version > 1 && !parts.empty() && parts[0] == "event") {
            if (!readEvent(reader, parts, pending, reason)) return false;
            continue;
        }
        ofSessionUpdate update;
        if (!parseUpdate(parts, session.version, update)) {
            return reader.fail(reason, "expected " + updateForm(session.version));
        }
        if (update.windowWidth > OF_LARGEST_WINDOW_SIDE ||
            update.windowHeight > OF_LARGEST_WINDOW_SIDE) {
            return reader.fail(reason, "window " + parts[parts.size() - 2] +
                                           ": sides go from 1 to " +
                                           std::to_string(OF_LARGEST_WINDOW_SIDE));
        }
        if (!checkOrder(reader, session, update, reason)) return false;
        update.events = std::move(pending);
        pending.clear();
        session.updates.push_back(std::move(update));
    }
    session.cutShort = true;
    return readCutShort || reader.fail(reason, "cut short: no end line");
}

void appendNumber(std::string& text, long long number) {
    char digits[24];
    const auto [stop, error] = std::to_chars(digits, digits + sizeof(digits), number);
    text.append(digits, stop);
}

void appendKeys(std::string& text, const std::vector<int>& keys) {
    if (keys.empty()) text += '-';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) text += ',';
        appendNumber(text, keys[i]);
    }
}

// A second of the updates' times: what is recorded reaches the file at least this often.
constexpr long long kWriteEveryMicros = 1000000;

// What the reader takes back: a known kind, and values that are single words.
bool writable(const ofSessionUpdate& update, std::string& reason) {
    if (update.timeMicros < 0) {
        reason = "an update without its time cannot be written";
        return false;
    }
    for (const ofSessionEvent& event : update.events) {
        const KnownEvent* known = knownEvent(event.kind);
        if (!known || !fits(*known, event)) {
            reason = "event \"" + event.kind + "\" is not one a session holds";
            if (known) reason += " (\"" + std::string(known->form) + "\")";
            return false;
        }
    }
    return true;
}

}  // namespace

const std::string* ofSession::setting(const std::string& name) const {
    for (const auto& [settingName, value] : settings) {
        if (settingName == name) return &value;
    }
    return nullptr;
}

bool ofReadSession(const std::string& path, ofSession& session, std::string& reason,
                   ofSessionCutShort cutShort) {
    session = {};
    LineFile in;
    if (!in.open(path, reason)) return false;
    SessionReader reader(path, in);
    if (readHeader(reader, session, reason) && readSettings(reader, session, reason) &&
        readUpdates(reader, session, cutShort, reason)) {
        return true;
    }
    session = {};
    return false;
}

bool ofSessionWriter::open(const std::string& path, const ofSessionSettings& settings,
                           std::string& reason) {
    drop();
    for (const auto& [name, value] : settings) {
        if (name.empty() || name.find_first_of(" \n") != std::string::npos ||
            value.find('\n') != std::string::npos) {
            reason = "setting \"" + name + "\" cannot be written on one line";
            return false;
        }
        if (!knownSetting(name)) {
            reason = "setting \"" + name + "\" is not one a session holds";
            return false;
        }
    }
    if (!file_.open(path, reason)) return false;
    pending_ = kMagic;
    pending_ += ' ';
    appendNumber(pending_, kNewestVersion);
    pending_ += '\n';
    for (const auto& [name, value] : settings) pending_ += "setting " + name + " " + value + "\n";
    pending_ += "updates\n";
    return writePending(reason);
}

bool ofSessionWriter::addUpdate(const ofSessionUpdate& update, std::string& reason) {
    if (!isOpen()) {
        reason = "no session file is open";
        return false;
    }
    if (!writable(update, reason)) return false;
    for (const ofSessionEvent& event : update.events) {
        pending_ += "event ";
        pending_ += event.kind;
        for (const std::string& value : event.values) {
            pending_ += ' ';
            pending_ += value;
        }
        pending_ += '\n';
    }
    appendNumber(pending_, update.frame);
    pending_ += ' ';
    appendNumber(pending_, update.timeMicros);
    pending_ += ' ';
    appendNumber(pending_, update.pointerX);
    pending_ += ',';
    appendNumber(pending_, update.pointerY);
    pending_ += ' ';
    appendNumber(pending_, update.windowWidth);
    pending_ += 'x';
    appendNumber(pending_, update.windowHeight);
    pending_ += ' ';
    appendKeys(pending_, update.keys);
    pending_ += '\n';
    ++updatesWritten_;
    if (firstMicros_ < 0) firstMicros_ = writtenMicros_ = update.timeMicros;
    if (update.timeMicros - writtenMicros_ < kWriteEveryMicros) return true;
    writtenMicros_ = update.timeMicros;
    if (!writePending(reason)) return false;
    if (file_.isPublished() || update.timeMicros - firstMicros_ < kWriteEveryMicros) return true;
    return file_.publish(reason);
}

bool ofSessionWriter::commit(std::string& reason) {
    if (!isOpen()) {
        reason = "no session file is open";
        return false;
    }
    pending_ += "end ";
    appendNumber(pending_, updatesWritten_);
    pending_ += '\n';
    return writePending(reason) && file_.commit(reason);
}

void ofSessionWriter::drop() {
    file_.drop();
    pending_.clear();
    updatesWritten_ = 0;
    firstMicros_ = writtenMicros_ = -1;
}

// Whole lines at a time, so that a file read while it is recorded ends in a whole line
// (or, after a failed write, in part of one).
bool ofSessionWriter::writePending(std::string& reason) {
    FILE* out = file_.file();
    const bool written = std::fwrite(pending_.data(), 1, pending_.size(), out) == pending_.size() &&
                         std::fflush(out) == 0;
    pending_.clear();
    if (written && file_.isStillInPlace()) return true;
    const std::string why =
        written ? "the file is gone (removed or renamed, or its folder is)" : std::strerror(errno);
    reason = "cannot write " + file_.targetPath() + ": " + why;
    drop();
    return false;
}
