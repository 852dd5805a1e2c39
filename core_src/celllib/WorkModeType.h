#pragma once

// Kind of a configuration work mode of a library cell group.
enum WorkModeType {
    WORK_MODE_STATIC = 0,
    WORK_MODE_DYNAMIC = 1,
    WORK_MODE_NONE = 2
};
