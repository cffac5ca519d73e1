#pragma once
// What the web backend asks of the browser; implemented by the page's script (packdeck.js).
#include <cstddef>
#include <cstdint>

extern "C" {
char* packdeck_js_language();  // malloc'd
char* packdeck_js_query(const char* name);  // malloc'd
char* packdeck_js_time_zone();  // malloc'd: the browser's IANA time zone, "" when it names none
void packdeck_js_open_url(const char* url);
void packdeck_js_download(const char* path, const char* name, const char* type);
int packdeck_js_share_file(const std::uint8_t* data, std::size_t size, const char* name, const char* type);
int packdeck_js_share_text(const char* text, const char* title);
// Mounts `dir`, keeping the files named in `kept` (comma-separated) in IndexedDB (files/storage.js).
void packdeck_js_mount_storage(const char* dir, const char* kept, void (*done)(int ok));
void packdeck_js_flush_storage();
void packdeck_js_wake_after(int ms);
// Puts the rectangle x, y, w, h of a drawing (`height` RGBA rows of `pitch` bytes, the canvas's
// size) on the canvas.
void packdeck_js_present(const void* pixels, int pitch, int height, int x, int y, int w, int h);
void packdeck_js_result(int status, int line, const char* message);
void packdeck_js_fail(const char* message);
// A problem shown over an app that runs, which stays as it is.
void packdeck_js_note(const char* message);
void packdeck_js_started();
// Starts the page's fetch of a product file it left out of the first download; 0 when it is not
// one of those (or failed a moment ago, unless `again`). Its bytes are told to
// packdeck_file_progress as they come, its end to packdeck_file_arrived.
int packdeck_js_fetch_file(const char* path, int again);
// A script's `shot NAME`: the PNG's bytes, kept by the page as window.packdeckShots[NAME].
void packdeck_js_shot(const char* name, const std::uint8_t* png, std::size_t size);
// What the page API says now (JSON: {"ping": ..., "tcData": ... or null}).
void packdeck_js_tcf_update(const char* state_json);
}

namespace platform::web {
// The file name's media type, as a download or a share names it.
const char* media_type(const char* file_name);
}
