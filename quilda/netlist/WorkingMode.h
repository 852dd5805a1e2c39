#pragma once

// The target architecture family of the mapper (zkm_setWorkingMode). Where
// the passes, the reader and the writers differ by family, they follow the
// mapper object's `modeFamily`.
enum WorkingMode { SKETCH = 0, ZK = 1, NB = 2, NF = 3, NJ5 = 4, NB2 = 5, K47 = 6, WQ = 7 };
