/*
 * Keeps a simulated device's files. The constructor recalls the articles, restores the fiscal
 * state and opens the journal, then sets a change callback on the model. From then on, every
 * change writes the state, the articles held by the model, and the journal's new lines, on the
 * device's threads. Fiscal is shared with that callback and guarded by mu against Keep, Finish and
 * Good on the owning thread. The destructor clears the callback.
 */
#include "tests/support/fpsim_files.h"

#include <ctime>
#include <fstream>
#include <mutex>
#include <utility>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/fpsim.h"
#include "tests/support/fpsim_memory.h"

namespace vt::fpsim {

struct DeviceFiles::Fiscal {
    std::mutex mu;
    FiscalDeviceModel* model = nullptr;
    std::string statePath;
    std::vector<std::string> state;
    std::string articlesPath;  // the model's articles ("": none kept here)
    std::vector<std::string> articles;
    std::ofstream journal;
    bool journalKept = false;
    std::size_t written = 0;

    // The state first: what the device took is kept before it is on the paper.
    void Keep() {
        std::lock_guard lock(mu);
        if (!model) return;
        if (!statePath.empty()) {
            std::vector<std::string> now = model->State();
            // The cached copy changes only after a good write, so a failed write is tried again at
            // the next change.
            if (now != state && WriteLines(statePath, now)) state = std::move(now);
        }
        if (!articlesPath.empty()) {
            std::vector<std::string> now = ArticleLines(*model);
            if (now != articles && WriteLines(articlesPath, now)) articles = std::move(now);
        }
        Print(model->Journal());
    }
    void Print(const std::vector<std::string>& printed) {
        if (!journalKept) return;
        for (; written < printed.size(); ++written) journal << printed[written] << "\n";
        journal.flush();
    }
};

DeviceFiles::DeviceFiles(Device& device, Paths paths, const std::string& family)
    : device_(device), fiscal_(std::make_shared<Fiscal>()) {
    if (!paths.articles.empty()) {
        std::vector<std::string> articles = ReadLines(paths.articles);
        device_.Recall(articles);
        // Articles held in the fiscal model are written by the callback. A family's own articles
        // are read through Memory in DeviceFiles::Keep.
        if (device_.ArticleModel() && device_.ArticleModel() == device_.Model()) {
            fiscal_->articlesPath = std::move(paths.articles);
            fiscal_->articles = std::move(articles);
        } else {
            ownArticlesPath_ = std::move(paths.articles);
            ownArticles_ = std::move(articles);
        }
    }
    fiscal_->model = device_.Model();
    fiscal_->statePath = std::move(paths.state);
    if (fiscal_->model && !fiscal_->statePath.empty()) {
        fiscal_->model->Restore(ReadLines(fiscal_->statePath));
        // Read back so the first change writes only what differs.
        fiscal_->state = fiscal_->model->State();
    }
    if (!paths.journal.empty()) {
        // Appended, so earlier runs' printouts stay.
        fiscal_->journal.open(paths.journal, std::ios::app);
        fiscal_->journalKept = true;
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::tm local{};
        // localtime_r fills a local tm, not a shared one.
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", ::localtime_r(&now, &local));
        fiscal_->journal << "==== " << family << " " << stamp << "\n" << std::flush;
    }
    // The callback holds its own reference to Fiscal, so Fiscal lives while the callback can run.
    if (fiscal_->model) fiscal_->model->OnChange([fiscal = fiscal_] { fiscal->Keep(); });
}

DeviceFiles::~DeviceFiles() {
    // An empty function takes the callback off the model.
    if (fiscal_->model) fiscal_->model->OnChange({});
}

void DeviceFiles::Keep() {
    if (!ownArticlesPath_.empty()) {
        std::vector<std::string> now = device_.Memory();
        if (now != ownArticles_ && WriteLines(ownArticlesPath_, now)) ownArticles_ = std::move(now);
    }
    fiscal_->Keep();
}

void DeviceFiles::Finish(const std::vector<std::string>& printed) {
    {
        std::lock_guard lock(fiscal_->mu);
        // written keeps lines the callback already appended from being written twice.
        fiscal_->Print(printed);
    }
    Keep();
}

bool DeviceFiles::Good() const {
    std::lock_guard lock(fiscal_->mu);
    // A journal not kept counts as good.
    return !fiscal_->journalKept || bool(fiscal_->journal);
}

}  // namespace vt::fpsim
