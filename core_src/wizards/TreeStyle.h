#pragma once

class QTreeWidget;

// The tree look of the wizards' tables when the application has no style
// sheet of its own: full-row selection colour, column separators.
void applyPlainTreeStyle(QTreeWidget* tree);
