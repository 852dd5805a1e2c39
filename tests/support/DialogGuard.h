#pragma once
// The guard every window test program links (DialogGuard.cpp): a dialog
// request no script answers, or a modal dialog that no input of the test
// reaches for this long, fails the running test with its title and text.

constexpr int unansweredDialogMs = 5000;
