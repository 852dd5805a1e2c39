#pragma once

// The default configuration flags that a new logic element gets in each
// working mode.

class CellInstance;

// Adds the flags of the working mode (an existing flag takes the default value).
void addFlags(int mode, CellInstance& element);
void addFlags_ZK(CellInstance& element);
void addFlags_NB(CellInstance& element);
void addFlags_NJ5(CellInstance& element);
void addFlags_NB2(CellInstance& element);
void addFlags_WQ(CellInstance& element);
void addFlags_K47(CellInstance& element);
