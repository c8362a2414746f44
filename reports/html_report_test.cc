#include "reports/html_report.h"
