#pragma once

// How the player runs. Page: a live run in a browser page, whose program is a copy of a
// file of the page's origin, so there is nothing to watch and no process to end.
enum class PlayerMode { Live, Recording, Page };
