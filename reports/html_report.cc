// The page from its sections: those of the scan's figures and those of the writers',
// made apart so the first can be built while the writers are still being sorted.
#include "reports/html_report.h"

#include "reports/html_charts.h"
#include "reports/html_frame.h"
#include "reports/html_page.h"
#include "reports/html_tables.h"

namespace vuno::reports {

using html::Page;
using html::Texts;
using messages::WebTexts;

// The result is at least as long as the input, so the reserve covers text without markup
// characters in one allocation.
std::string EscapeHtml(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  html::AppendEscapedHtml(text, utf8);
  return text;
}

// Needs nothing from HtmlWriterParts: it makes its own Texts, and with it its own converter, so
// the two halves can be built in either order.
HtmlScanSections HtmlScanParts(const WebReportData& d, const messages::WebTexts& texts) {
  Texts t(texts);
  HtmlScanSections sections;
  sections.charts = html::TimeCharts(d, t);

  // Each group gets a Page of its own because HtmlPage puts writer sections between them;
  // text_bytes, for example, goes between the subjects and the sources.
  Page counted;
  counted.Raw("<div class=\"pair\">\n");
  html::CountedSection(counted, t, "receivers", &WebTexts::receivers, &WebTexts::name, &WebTexts::messages, d.receivers);
  html::CountedSection(counted, t, "subjects", &WebTexts::subjects, &WebTexts::subject, &WebTexts::messages, d.subjects);
  counted.Raw("</div>\n");
  sections.texts = std::move(counted.html());

  Page sources;
  html::Sources(sources, t, d);
  sections.sources = std::move(sources.html());

  Page areas;
  html::Areas(areas, t, d);
  sections.areas = std::move(areas.html());
  return sections;
}

// The pieces are not complete documents: head opens main and body, and only foot closes them, with
// the scan's sections in between.
HtmlWriterSections HtmlWriterParts(const WebReportData& d, const messages::WebTexts& texts) {
  Texts t(texts);
  HtmlWriterSections sections;
  Page page;
  html::PageHead(page, t, d);
  html::Totals(page, t, d);
  html::Ranking(page, t, d);
  sections.head = std::move(page.html());

  Page writers;
  html::TopWriters(writers, t, d);
  sections.top_writers = std::move(writers.html());

  Page quoters;
  html::Quoters(quoters, t, d);
  sections.quoters = std::move(quoters.html());

  Page bytes;
  html::CountedSection(bytes, t, "bytes", &WebTexts::bytes, &WebTexts::name, &WebTexts::text_bytes, d.text_bytes);
  sections.bytes = std::move(bytes.html());

  sections.foot = html::PageFoot(d, t);
  return sections;
}

// Sets the order the reader sees: head, charts, top writers, quoters, receivers and subjects,
// bytes, sources, areas, foot. A new section has to be added to the reserve and to the appends;
// forgetting the first costs only a reallocation, forgetting the second drops the section.
std::string HtmlPage(const HtmlWriterSections& w, const HtmlScanSections& s) {
  std::string html;
  html.reserve(w.head.size() + s.charts.size() + w.top_writers.size() + w.quoters.size() + s.texts.size() +
               w.bytes.size() + s.sources.size() + s.areas.size() + w.foot.size());
  html.append(w.head).append(s.charts).append(w.top_writers).append(w.quoters).append(s.texts).append(w.bytes);
  html.append(s.sources).append(s.areas);
  html.append(w.foot);
  return html;
}

std::string HtmlReport(const WebReportData& d, const messages::WebTexts& texts) {
  // C++ does not fix which argument is built first, and it does not matter, as both only read the
  // same data. The temporaries live until HtmlPage has returned its own string.
  return HtmlPage(HtmlWriterParts(d, texts), HtmlScanParts(d, texts));
}

}  // namespace vuno::reports
