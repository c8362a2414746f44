#include "reports/web_report_data.h"
