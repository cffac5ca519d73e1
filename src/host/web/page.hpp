#pragma once
// The app in the browser's canvas. The browser owns the loop: a frame runs from its animation
// callback only while something is due, and at rest the loop sleeps until an event or a timer.
#include <string>

namespace automation {

class Host;

// Opens the canvas and starts the browser's loop; "" when running, else why not. The host must
// outlive the page (the program keeps both to the end).
std::string start_page(Host& host);

// The browser's Back (its history): the app's back key, down for one frame.
void page_back();

// Runs the loop again if it sleeps (something outside a frame changed what is shown).
void page_wake();

}  // namespace automation
