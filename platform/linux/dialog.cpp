#include "linux/internal.h"
