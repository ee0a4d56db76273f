/*
 * Turns article memory into tab-separated lines and back. Line files are written to a ".part" file
 * that is then renamed over the target. Device's default fault, journal and memory hooks go
 * through Fiscal() or Articles(), and give false or nothing when that is null.
 */
#include "tests/support/fpsim_memory.h"

#include <cstdio>
#include <fstream>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/fpsim.h"

namespace vt::fpsim {

std::vector<std::string> Fields(const std::string& line, std::size_t count) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // Fields("1\tA\t250\tkg\tSo\tup", 5) gives "1", "A", "250", "kg", "So\tup".
    while (out.size() + 1 < count) {
        const std::size_t tab = line.find('\t', from);
        if (tab == std::string::npos) return {};
        out.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    out.push_back(line.substr(from));
    return out;
}

std::vector<std::string> ArticleLines(const FiscalDeviceModel& model) {
    std::vector<std::string> out;
    // Order: PLU, tax, price in para, unit, name. The name is last, so it may hold tabs.
    for (const auto& [plu, a] : model.Articles())
        out.push_back(std::to_string(plu) + "\t" + a.tax + "\t" + std::to_string(a.price.Para()) +
                      "\t" + a.unit + "\t" + a.name);
    return out;
}

void RecallArticleLines(FiscalDeviceModel& model, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Fields(line, 5);
        if (f.empty()) continue;
        try {
            model.SetArticle(std::stoll(f[0]),
                             {f[4], f[1], rt::Money::FromPara(std::stoll(f[2])), f[3], 0});
        } catch (const std::exception&) {
            // stoll throws invalid_argument or out_of_range, both caught here.
            continue;  // not a number: not an article
        }
    }
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    // On a failed flush the ".part" file stays and path keeps its old contents.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

bool Device::KillAtLine(int pid, int line) {
    FiscalDeviceModel* model = Fiscal();
    // Both must be 1 or more.
    if (!model || pid <= 0 || line <= 0) return false;
    model->Kill().Set(pid, line);
    return true;
}

bool Device::SlowLines(int ms) {
    FiscalDeviceModel* model = Fiscal();
    // 0 is allowed and takes the slowness off.
    if (!model || ms < 0) return false;
    model->SlowLines(ms);
    return true;
}

std::vector<std::string> Device::Printed() {
    FiscalDeviceModel* model = Fiscal();
    return model ? model->Journal() : std::vector<std::string>{};
}

std::vector<std::string> Device::Memory() {
    FiscalDeviceModel* model = Articles();
    return model ? ArticleLines(*model) : std::vector<std::string>{};
}

void Device::Recall(const std::vector<std::string>& lines) {
    if (FiscalDeviceModel* model = Articles()) RecallArticleLines(*model, lines);
}

}  // namespace vt::fpsim
