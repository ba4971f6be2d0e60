/*
 * Appends a page to one string and keeps the names of the tags still open on a stack, so closing
 * needs no name and take can finish a page left half open. Start tags of all forms share one
 * helper, which escapes the attribute values and counts the element.
 */
#include "report/html_markup.h"

#include "text/text_helpers.h"

namespace grmaint {

std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // printable comes first, on the raw text, so it never sees the character references added here.
  for (const char c : printable(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void Markup::start(std::string_view tag, std::initializer_list<Attribute> attributes) {
  out_ += '<';
  out_ += tag;
  for (const Attribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.first;
    out_ += "=\"";
    out_ += htmlText(attribute.second);
    out_ += '"';
  }
  ++elements_;
}

void Markup::open(std::string_view tag, std::initializer_list<Attribute> attributes) {
  start(tag, attributes);
  out_ += '>';
  open_.emplace_back(tag);
}

void Markup::close() {
  if (open_.empty()) return;
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void Markup::empty(std::string_view tag, std::initializer_list<Attribute> attributes) {
  start(tag, attributes);
  out_ += "/>";
}

void Markup::element(std::string_view tag, std::string_view content,
                     std::initializer_list<Attribute> attributes) {
  open(tag, attributes);
  text(content);
  close();
}

void Markup::text(std::string_view content) { out_ += htmlText(content); }

std::string Markup::take() {
  while (!open_.empty()) close();
  std::string page = std::move(out_);
  // A moved-from string has no certain content; clearing it and the count readies the object for
  // another page.
  out_.clear();
  elements_ = 0;
  return page;
}

}  // namespace grmaint
