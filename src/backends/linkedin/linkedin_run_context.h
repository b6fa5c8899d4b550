#pragma once

#include "backends/frame/upload_run.h"
#include "backends/linkedin/linkedin_rest.h"
#include "backends/linkedin/linkedin_upload_budget.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace vellomar {

// What the steps of one LinkedIn upload run share: the run itself (reports,
// pauses, cancellation), how its requests are sent, the wall clock and the
// backend's upload budget.
class LinkedInRunContext {
public:
    using Clock = std::function<QDateTime()>;
    using BudgetReader = std::function<LinkedInUploadBudget()>;

    LinkedInRunContext(const UploadRun& run, const HttpClient& client, Clock now, BudgetReader budget)
        : run_(run), client_(client), now_(std::move(now)), budget_(std::move(budget)) {}

    const UploadRun& run() const { return run_; }
    HttpSend sender() const {
        return [this](HttpRequest request) { return run_.send(client_, std::move(request)); };
    }
    QDateTime now() const { return now_(); }
    LinkedInUploadBudget budget() const { return budget_(); }

    // The time-out sentence once the budget has run out.
    std::optional<QString> budgetExceeded() const { return budget().exceededMessage(now()); }
    // Throws LinkedInError::uploadFailed with the time-out sentence once the budget has run out.
    void throwIfUploadBudgetExceeded() const;

private:
    const UploadRun& run_;
    const HttpClient& client_;
    Clock now_;
    BudgetReader budget_;
};

}  // namespace vellomar
