#pragma once

namespace pelmar::ctl {

// Process exit statuses of pelmarctl.
enum ExitCode : int {
    Success = 0,
    Failed = 1, // no device answers, or the operation failed
    Usage = 2,  // bad command line or bad input; nothing was written
};

} // namespace pelmar::ctl
