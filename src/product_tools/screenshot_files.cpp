/*
 * Turns drawn pixel buffers into PNG files on a writer thread and lays the finished pictures out
 * as one HTML table. The thread takes jobs in the order they were submitted, encodes and writes
 * with the lock released, then hands each buffer back for reuse. The index works only from the
 * list of shots it is given.
 */
#include "product_tools/screenshot_files.hpp"

#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "platform/posix/posix_io.hpp"
#include "platform/render/png_file.hpp"

namespace automation {
namespace {

// Works byte by byte, so UTF-8 text passes through intact: "a<b" becomes "a&lt;b". Single quotes
// stay as they are, so attribute values must be in double quotes.
std::string html_escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '&') o += "&amp;";
        else if (c == '"') o += "&quot;";
        else o += c;
    }
    return o;
}

}  // namespace

void PictureWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_done || !m_jobs.empty(); });
            // Reached only once m_done is set; jobs still queued at that moment are written first.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The pop made room, so a submit() blocked on a full queue can go on.
        m_space.notify_one();
        std::string why;
        // An exception leaving the thread function would end the process.
        try {
            why = platform::posix::replace_file(
                job.path, platform::render::encode_png(job.rgba.data(), job.width, job.height,
                                                                job.width * 4, m_bands,
                                                                platform::render::Alpha::dropped));
        } catch (const std::exception& e) {
            why = e.what();
        }
        std::lock_guard lock(m_mutex);
        // shoot_and_write() matches this "path: " prefix to drop the failed shot from the index.
        if (!why.empty()) m_errors.push_back(job.path + ": " + why);
        // Kept mapped for the next drawing instead of given back and faulted in again.
        if (m_spare.size() <= kMaxWaiting) m_spare.push_back(std::move(job.rgba));
    }
}

void write_index(const std::filesystem::path& out, const std::vector<Shot>& shots, const std::vector<std::string>& langs) {
    // Rows keep the order of first appearance: s2 in five languages gives one row.
    std::vector<std::pair<std::string, std::string>> rows;
    std::set<std::pair<std::string, std::string>> seen;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> files;
    for (const auto& s : shots) {
        if (seen.insert({s.scene, s.panel}).second) rows.emplace_back(s.scene, s.panel);
        files[{s.scene, s.panel, s.lang}] = s.file;
    }
    std::ofstream f(out / "index.html", std::ios::binary | std::ios::trunc);
    f << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Screens</title>\n"
         "<style>body{font-family:sans-serif;background:#222;color:#eee}table{border-collapse:collapse}"
         "td,th{padding:6px;vertical-align:top}img{width:216px;border:1px solid #555}</style></head><body>\n"
         "<h1>Screens</h1>\n<table>\n<tr><th></th>";
    for (const auto& l : langs) f << "<th>" << html_escape(l) << "</th>";
    f << "</tr>\n";
    for (const auto& [scene, panel] : rows) {
        f << "<tr><th>" << html_escape(scene) << "<br>" << html_escape(panel) << "</th>";
        for (const auto& l : langs) {
            // A missing picture leaves an empty cell, keeping the columns aligned.
            auto it = files.find({scene, panel, l});
            f << "<td>";
            if (it != files.end())
                f << "<a href=\"" << html_escape(it->second) << "\"><img src=\"" << html_escape(it->second)
                  << "\" alt=\"" << html_escape(scene + " " + panel + " " + l) << "\"></a>";
            f << "</td>";
        }
        f << "</tr>\n";
    }
    f << "</table>\n</body></html>\n";
}

}  // namespace automation
