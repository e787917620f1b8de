#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ofOutputFile.h"

// A session: how an application was started and what input each of its updates saw, so
// a run can be played again update for update. Stored as a small text file
// (docs/sessions.md):
//
//   kelvra-session 2
//   setting <name> <value to the end of the line>
//   ...
//   updates
//   <frame> <time µs> <pointer x>,<pointer y> <window width>x<window height> <keys or ->
//   event <kind> <values...>
//   ...
//   end <number of updates>
//
// One line per update, in order, with the frame number the update ran in (from 0, never
// decreasing) and the kit's elapsed time it saw (never decreasing). A window system may
// show a frame before the kit's first idle step, or again without one, so a frame can
// have no update, and frame 0 two (the start-up one and the idle one). Held keys are the
// kit's key codes, ascending, separated by commas. Event lines belong to the update line
// after them: what happened right before that update. Version 1 has neither times nor
// events; it is read as before.

// Something that happened between two updates: `param <name> <values...>`,
// `drop <x> <y> <radius> <strength>` (window pixels), `restart`, or `overlay <0|1>` (what
// is drawn over the picture hidden or shown).
struct ofSessionEvent {
    std::string kind;
    std::vector<std::string> values;
};

// What the application's update saw.
struct ofSessionUpdate {
    int frame = 0;
    int pointerX = 0, pointerY = 0;
    int windowWidth = 0, windowHeight = 0;
    std::vector<int> keys;
    // The kit's elapsed time in microseconds; -1 in a version 1 session, which has none.
    long long timeMicros = -1;
    // Applied, in order, right before the update.
    std::vector<ofSessionEvent> events;
};

// Settings by name, in the order they were written; a name appears once.
using ofSessionSettings = std::vector<std::pair<std::string, std::string>>;

struct ofSession {
    int version = 0;
    ofSessionSettings settings;
    std::vector<ofSessionUpdate> updates;
    // No end line: the recording was still going on, or its program ended without
    // finishing it (killed, crashed).
    bool cutShort = false;

    // The value of a setting, or nullptr.
    const std::string* setting(const std::string& name) const;
};

// Whether a session without its end line is read as far as it goes (its last line too,
// unless it was being written and has no line feed yet) or refused.
enum class ofSessionCutShort { refused, read };

// Reads a session. A file that is not a session, is of another version, or is damaged
// (a line that does not parse, frames out of order, a setting this kind of session does
// not have, cut short where that is refused) gives false and one line: "<path>:<line>:
// what is wrong".
bool ofReadSession(const std::string& path, ofSession& session, std::string& reason,
                   ofSessionCutShort cutShort = ofSessionCutShort::refused);

// Writes a session (the newest version) as it is recorded, so that a recording that ends
// abruptly (the program killed, crashed, its window system gone) keeps all but its last
// second. Lines reach the file at least once a second of the updates' times. Until then
// the file is a temporary beside the target; from the update a second after the first
// on it is under its own name (without an end line while it is recorded), replacing the
// file that was there. commit() completes it.
class ofSessionWriter {
public:
    // Names must be known settings and single words, values single lines. False and a
    // reason when the file cannot be written.
    bool open(const std::string& path, const ofSessionSettings& settings, std::string& reason);
    bool isOpen() const { return file_.isOpen(); }

    // The update's events first, then the update. An update without its time, or an
    // event of a kind the reader does not know or whose values are not single words, is
    // refused with a reason, and nothing is written. When the file cannot be written any
    // further (the disk is full, the file or its folder is gone) it gives false with the
    // reason too, and the writer closes: a file already under its name keeps what
    // reached it, a temporary is removed.
    bool addUpdate(const ofSessionUpdate& update, std::string& reason);

    // Writes the end line and puts the file in place.
    bool commit(std::string& reason);
    // Stops writing. A file not yet under its name is removed, the target staying as it
    // was; one already under its name stays as it stands, cut short.
    void drop();

private:
    bool writePending(std::string& reason);

    ofOutputFile file_;
    // Lines not yet written; the text keeps its room, so recording allocates nothing once
    // it runs.
    std::string pending_;
    int updatesWritten_ = 0;
    long long firstMicros_ = -1, writtenMicros_ = -1;
};
