/*
 * Turns a run-out upload budget into a thrown uploadFailed error that carries the budget's
 * time-out sentence.
 */
#include "backends/linkedin/linkedin_run_context.h"

#include "core/errors/linkedin_error.h"

namespace vellomar {

void LinkedInRunContext::throwIfUploadBudgetExceeded() const {
    if (auto message = budgetExceeded()) {
        throw LinkedInError::uploadFailed(std::move(*message));
    }
}

}  // namespace vellomar
