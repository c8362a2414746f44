#include "reports/charset.h"
