#pragma once
// A simulator's article memory as text lines, so a restarted simulator finds the articles
// the program programmed into it before: one article a line, fields split by tabs, the
// name last.

#include <string>
#include <vector>

namespace vt {
class FiscalDeviceModel;
}

namespace vt::fpsim {

std::vector<std::string> ArticleLines(const FiscalDeviceModel& model);
// Lines that do not read as an article are skipped.
void RecallArticleLines(FiscalDeviceModel& model, const std::vector<std::string>& lines);

// The fields of one line: the first count - 1 split at tabs, the rest the last field;
// fewer than count fields: empty.
std::vector<std::string> Fields(const std::string& line, std::size_t count);

// The file's lines (none when it cannot be read), and the lines written whole: a reader
// never meets a half-written file.
std::vector<std::string> ReadLines(const std::string& path);
bool WriteLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace vt::fpsim
