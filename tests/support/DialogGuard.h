#pragma once
// The guard every window test program links (DialogGuard.cpp): a dialog
// request no script answers, or a modal dialog no step of the test answers
// within this time, fails the running test with its title and text.

constexpr int unansweredDialogMs = 5000;
