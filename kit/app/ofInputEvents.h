#pragma once

// Input entry points: how pointer and key events reach the running application, whether
// a window system delivers them or a tool does (a pointer script, a replayed session).
// Pointer events are ignored until the first frame has been displayed; after that they
// set the application's mouseX and mouseY and call its handler. Escape asks for the end
// with status 0 once keyPressed has seen it. After an end has been asked for, none of
// them does anything.
void ofNotifyMouseMoved(int x, int y);
void ofNotifyMouseDragged(int x, int y, int button);
void ofNotifyMousePressed(int x, int y, int button);
void ofNotifyMouseReleased(int x, int y, int button);
void ofNotifyKeyPressed(int key);
void ofNotifyKeyReleased(int key);
void ofNotifyWindowResized(int width, int height);
