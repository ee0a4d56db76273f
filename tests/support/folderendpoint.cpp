#include "tests/support/folderendpoint.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vt {

namespace fs = std::filesystem;

FolderEndpoint::FolderEndpoint(std::string folder, FrontEnd frontEnd, int pollMs)
    : folder_(std::move(folder)), frontEnd_(std::move(frontEnd)), pollMs_(pollMs) {
    thread_ = std::thread([this] { Run(); });
}

FolderEndpoint::~FolderEndpoint() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> FolderEndpoint::Taken() const {
    std::lock_guard lock(mu_);
    return taken_;
}

void FolderEndpoint::IgnorePrefix(const std::string& prefix) {
    std::lock_guard lock(mu_);
    ignored_.push_back(prefix);
}

bool FolderEndpoint::Ignored(const std::string& name) const {
    std::lock_guard lock(mu_);
    if (name.rfind(".sim-", 0) == 0) return true;  // an answer being written
    for (const std::string& p : ignored_)
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

void FolderEndpoint::Run() {
    while (!stop_) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_, ec)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(ec) || Ignored(name)) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            File request{name, std::string(std::istreambuf_iterator<char>(in), {})};
            in.close();
            fs::remove(entry.path(), ec);
            {
                std::lock_guard lock(mu_);
                taken_.push_back(name);
            }
            for (const File& answer : frontEnd_(request)) {
                const fs::path aside = fs::path(folder_) / (".sim-" + answer.first);
                std::ofstream(aside, std::ios::binary) << answer.second;
                fs::rename(aside, fs::path(folder_) / answer.first, ec);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs_));
    }
}

}  // namespace vt
