#pragma once
// The guard every window test program links (DialogGuard.cpp): a dialog
// request no script answers, or a modal dialog that no input of the test
// reaches for this long, fails the running test with its title and text.

struct DialogAnswer;
struct DialogRequest;

constexpr int unansweredDialogMs = 5000;

// Fails the running test with the request's kind, title and text and gives
// what a box closed without a button or a cancelled file dialog gives.
DialogAnswer unscriptedDialog(const DialogRequest& request);
// What Escape (or the title bar's close, Alt+F4) gives a message box: its
// escape button. A box that Escape cannot close fails the running test.
DialogAnswer escapedDialog(const DialogRequest& request);
