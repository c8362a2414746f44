#include "reports/json_report.h"
