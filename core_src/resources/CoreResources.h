#pragma once

// Registers the built-in resource tree (":/RC/icons", ":/RC/styles", ...)
// compiled into the core library. The library is static, so every program
// and test that reads those paths calls this first; later calls do nothing.
void initCoreResources();
