#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ofOutputFile.h"

// A session: how an application was started and what input each of its updates saw, so
// a run can be played again update for update. Stored as a small text file
// (docs/sessions.md):
//
//   kelvra-session 1
//   setting <name> <value to the end of the line>
//   ...
//   updates
//   <frame> <pointer x>,<pointer y> <window width>x<window height> <held keys or ->
//   ...
//   end <number of updates>
//
// One line per update, in order, with the frame number the update ran in: from 0, never
// decreasing. A window system may show a frame before the kit's first idle step, or again
// without one, so a frame can have no update, and frame 0 two (the start-up one and the
// idle one). Held keys are the kit's key codes, ascending, separated by commas.

// What the application's update saw.
struct ofSessionUpdate {
    int frame = 0;
    int pointerX = 0, pointerY = 0;
    int windowWidth = 0, windowHeight = 0;
    std::vector<int> keys;
};

// Settings by name, in the order they were written; a name appears once.
using ofSessionSettings = std::vector<std::pair<std::string, std::string>>;

struct ofSession {
    ofSessionSettings settings;
    std::vector<ofSessionUpdate> updates;

    // The value of a setting, or nullptr.
    const std::string* setting(const std::string& name) const;
};

// Reads a session. A file that is not a session, is of another version, or is damaged
// (cut short, a line that does not parse, frames out of order) gives false and one line:
// "<path>:<line>: what is wrong".
bool ofReadSession(const std::string& path, ofSession& session, std::string& reason);

// Writes a session as it happens, one line per update, under a temporary name beside the
// target; it appears under its own name, complete, at commit().
class ofSessionWriter {
public:
    // Names must be single words, values single lines. False and a reason when the file
    // cannot be written.
    bool open(const std::string& path, const ofSessionSettings& settings, std::string& reason);
    bool isOpen() const { return file_.isOpen(); }

    void addUpdate(const ofSessionUpdate& update);

    // Writes the end line and renames the file into place.
    bool commit(std::string& reason);

private:
    ofOutputFile file_;
    int updatesWritten_ = 0;
};
