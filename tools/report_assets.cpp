/*
 * Holds the style sheet and the script of an HTML report as two constants and hands out views of
 * them. The two work together through class names: the script filters by toggling "hide", which
 * the style turns into display: none, and it reads "ok" on a check, which the style colours. The
 * script also depends on ids and data attributes of the page, such as place-filter, data-eso and
 * data-person. A renamed class, id or attribute therefore has to change in the style, the script
 * and the page's markup together.
 */
#include "report_assets.hpp"

namespace staffomat::tools {

namespace {

// Colours say under (red), exact (green) and over (blue) with their
// intensity; stripes (under) and dots (over) and the signs in the cells say
// the same on a black-and-white print.
constexpr std::string_view style = R"CSS(
@page { size: A4 landscape; margin: 8mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font: 13px/1.35 system-ui, "DejaVu Sans", Arial, sans-serif; color: #111; margin: 0 16px 24px; }
h1 { font-size: 20px; margin: 12px 0 4px; }
h2 { font-size: 17px; margin: 22px 0 6px; border-bottom: 2px solid #444; }
h3 { font-size: 14px; margin: 14px 0 4px; }
a { color: #0645ad; }
nav { position: sticky; top: 0; background: #fff; border-bottom: 1px solid #bbb; padding: 4px 0; z-index: 3; }
nav a { margin-right: 12px; }
nav input, nav select, nav button { font: inherit; margin-left: 8px; }
nav label { margin-right: 8px; }
.facts { display: grid; grid-template-columns: max-content auto; gap: 1px 14px; margin: 6px 0; }
.facts dt { font-weight: 600; }
.facts dd { margin: 0; }
.counts { border-collapse: collapse; margin: 6px 0; }
.counts th, .counts td { border: 1px solid #999; padding: 2px 8px; text-align: right; }
.counts th { background: #eee; text-align: left; }
.note { color: #444; font-style: italic; }
.empty { color: #444; font-style: italic; padding: 6px; border: 1px dashed #999; }
.legend span.c { display: inline-block; min-width: 60px; padding: 1px 6px; margin-right: 6px; border: 1px solid #999; }
.legend .key { display: block; }
/* A grid scrolls inside its own box, both ways, so that the band or person
   column and the day heads stay in view; the box is never taller than the
   window below the navigation bar. */
.scroll { overflow: auto; max-width: 100%; max-height: calc(100vh - 40px); border: 1px solid #bbb; margin: 2px 0 10px; width: max-content; }
p.block { margin: 6px 0 0; font-weight: 600; }
table.grid { border-collapse: separate; border-spacing: 0; font-size: 11px; }
table.grid th, table.grid td { border: solid #bbb; border-width: 0 1px 1px 0; padding: 1px 3px; text-align: center; white-space: nowrap; }
table.grid thead th { background: #f2f2f2; position: sticky; top: 0; z-index: 2; }
table.grid th.lab { position: sticky; left: 0; z-index: 1; text-align: left; background: #fafafa; border-right-width: 2px; }
table.grid thead th.lab { z-index: 3; background: #f2f2f2; }
table.grid td.n, table.list td.n, table.roster td:nth-child(-n+5) { text-align: right; }
table.roster tr.tot td { text-align: center; }
col.we { background: #eceff3; }
col.ho { background: #f6eccf; }
table.grid thead th.we { background: #d5dce8; color: #223; }
table.grid thead th.ho { background: #f3dc9a; color: #5a3500; text-decoration: underline; }
.top { display: flex; flex-wrap: wrap; gap: 8px 28px; align-items: flex-start; }
td.c small { display: block; font-size: 9px; }
.af { font-style: normal; font-size: 9px; color: #4b2380; margin-left: 1px; }
td.c.ad { box-shadow: inset 0 -3px 0 #6a3d9a; }
td.c:hover, table.roster td:hover { outline: 2px solid #000; }
.u3 { background-color: #d7301f; color: #fff; background-image: repeating-linear-gradient(135deg, rgba(0,0,0,.35) 0 2px, transparent 2px 5px); }
.u2 { background-color: #fc8d59; background-image: repeating-linear-gradient(135deg, rgba(0,0,0,.25) 0 1px, transparent 1px 6px); }
.u1 { background-color: #fdd49e; background-image: repeating-linear-gradient(135deg, rgba(0,0,0,.18) 0 1px, transparent 1px 8px); }
.e  { background-color: #c7e9c0; }
.o1 { background-color: #c6dbef; background-image: radial-gradient(rgba(0,0,0,.25) 1px, transparent 1.5px); background-size: 6px 6px; }
.o2 { background-color: #4a89c8; color: #fff; background-image: radial-gradient(rgba(0,0,0,.45) 1.2px, transparent 1.8px); background-size: 5px 5px; }
tr.tot th, tr.tot td { border-top: 2px solid #444; font-weight: 600; background: #f4f4f4; }
.er { color: #b00; font-weight: 700; }
td.x { box-shadow: inset 0 0 0 2px #b00; }
:target { outline: 3px solid #000 !important; outline-offset: -1px; }
/* A linked cell comes into view beside the sticky column and below the heads. */
table.grid td[id] { scroll-margin: 48px 0 0 170px; }
.dc { font-style: italic; color: #4b2380; }
td.ab, span.ab { background: #e6daf2; background-image: repeating-linear-gradient(45deg, rgba(106,61,154,.18) 0 2px, transparent 2px 6px); }
td.cf, span.cf { background: #f7c6dd; color: #7a0040; font-weight: 700; box-shadow: inset 0 0 0 2px #7a0040; }
td.x.cf { box-shadow: inset 0 0 0 2px #b00, inset 0 0 0 4px #7a0040; }
.mv { text-decoration: underline dotted; }
.ph { color: #777; }
table.list { border-collapse: collapse; font-size: 12px; margin: 4px 0 10px; }
table.list th, table.list td { border: 1px solid #bbb; padding: 2px 6px; text-align: left; }
table.list th { background: #f2f2f2; }
details.errgroup { margin: 6px 0; }
details.errgroup summary { cursor: pointer; }
figure.chart { margin: 6px 0; }
figure.chart figcaption { font-weight: 600; }
.chart svg { display: block; }
ul.act { margin: 4px 0; }
table.list details summary { cursor: pointer; }
.hide { display: none !important; }
div.chk { margin: 1px 0; }
div.chk b { font-weight: 600; }
div.chk.ok b { color: #1a6b1a; }
div.chk.bad b { color: #b00; }
div.chk small { display: block; color: #444; }
div.chk span.day { color: #444; font-size: 11px; }
@media print {
  nav { display: none; }
  body { margin: 0; font-size: 10px; }
  /* Four weeks of days across one A4 landscape page. */
  table.grid { font-size: 6.5px; }
  table.grid th, table.grid td { padding: 0 1px; }
  td.c small { font-size: 5.5px; }
  table.grid thead th, table.grid th.lab { position: static; }
  .scroll { overflow: visible; max-height: none; border: 0; }
  h2 { break-before: page; }
  section:first-of-type h2 { break-before: auto; }
  tr, td { break-inside: avoid; }
}
)CSS";

// Filters (place, person) and the error groups' open state; the page reads
// the same without it. The last line tells a test that the script ran.
constexpr std::string_view script = R"JS(
(function () {
  "use strict";
  var doc = document;
  var nav = doc.getElementById("tools");
  if (nav) nav.classList.remove("hide");
  var place = doc.getElementById("place-filter");
  var person = doc.getElementById("person-filter");
  var clean = doc.getElementById("clean-filter");
  // ?place=E1&person=P1&clean=1 opens the page filtered, for a link or a bookmark.
  var params = new URLSearchParams(location.search);
  if (place && params.has("place")) place.value = params.get("place");
  if (person && params.has("person")) person.value = params.get("person");
  if (clean && params.get("clean") === "1") clean.checked = true;
  function hide(list, test) {
    doc.querySelectorAll(list).forEach(function (e) { e.classList.toggle("hide", !test(e)); });
  }
  function apply() {
    var eso = place ? place.value : "";
    var who = person ? person.value.trim().toLowerCase() : "";
    function at(e, name) { return eso === "" || e.getAttribute(name) === eso; }
    function of(e, name) {
      return who === "" || (e.getAttribute(name) || "").toLowerCase().indexOf(who) >= 0;
    }
    hide(".unit", function (e) { return at(e, "data-eso"); });
    // Roster lines and the error lines of persons.
    hide("tr[data-person]", function (e) {
      return of(e, "data-person") && (!e.hasAttribute("data-eso") || at(e, "data-eso"));
    });
    hide("tr[data-short]", function (e) { return at(e, "data-eso"); });
    // Proposals: by place and person, and with "only those that fit" the
    // flagged ones go, and a line without one that fits.
    var fitting = clean ? clean.checked : false;
    hide("div.chk", function (e) { return !fitting || e.classList.contains("ok"); });
    hide("tr[data-proposals]", function (e) {
      var named = Array.prototype.some.call(e.querySelectorAll("[data-pnr]"), function (s) {
        return of(s, "data-pnr");
      });
      return (at(e, "data-eso") || at(e, "data-oso")) && (who === "" || named) &&
        (!fitting || e.getAttribute("data-clean") !== "0");
    });
    // An error number without a line left goes, in the list to act on too.
    hide("details.errgroup", function (g) {
      return g.querySelector("tr[data-fnr]:not(.hide)") !== null;
    });
    hide("li[data-act]", function (li) {
      var g = doc.getElementById("err-" + li.getAttribute("data-act"));
      return !g || !g.classList.contains("hide");
    });
  }
  apply();
  if (place) place.addEventListener("change", apply);
  if (person) person.addEventListener("input", apply);
  if (clean) clean.addEventListener("change", apply);
  var toggle = doc.getElementById("errors-toggle");
  if (toggle) toggle.addEventListener("click", function () {
    var groups = doc.querySelectorAll("details.errgroup");
    var open = Array.prototype.some.call(groups, function (g) { return !g.open; });
    groups.forEach(function (g) { g.open = open; });
  });
  // A coverage cell's title, made of its figures when the pointer first
  // rests on it: band and day from its row and column, error names from the
  // error groups.
  function errorName(n) {
    var g = doc.getElementById("err-" + n);
    var s = g ? g.querySelector("summary") : null;
    return s ? s.textContent.split(" — ")[0] : String(n);
  }
  function coverageTitle(td) {
    var v = td.getAttribute("data-t").split(" ");
    var row = td.parentNode, band = row.querySelector("th");
    var head = td.closest("table").tHead.rows[0].cells[td.cellIndex];
    var t = (band ? band.textContent : "") + " " + (head ? head.title.split(",")[0] : "") +
      ": actual " + v[0] + " of required " + v[1] + " (minimum " + v[2] + ", maximum " + v[3] +
      "); factor " + v[4] + " %";
    if (+v[5] + +v[6] + +v[7] > 0)
      t += "; day codes: " + v[5] + " whole day, " + v[6] + " morning, " + v[7] + " afternoon";
    function moves(n, clean) {
      return n + " (" + clean + " fit, " + (n - clean) + " flagged)";
    }
    if (td.hasAttribute("data-leaving"))
      t += "; open proposals: " +
        moves(+td.getAttribute("data-leaving"), +td.getAttribute("data-leaving-clean")) +
        " leaving, " +
        moves(+td.getAttribute("data-entering"), +td.getAttribute("data-entering-clean")) +
        " entering";
    return t;
  }
  // Roster cells carry their error numbers only, and perhaps a title.
  doc.addEventListener("mouseover", function (ev) {
    var td = ev.target.closest ? ev.target.closest("td[data-t], td[data-e]") : null;
    if (!td) return;
    var t = td.hasAttribute("data-t") ? coverageTitle(td) : td.title;
    (td.getAttribute("data-e") || "").split(" ").forEach(function (n) {
      if (n) t += (t ? "; " : "") + "error " + errorName(n);
    });
    td.title = t;
    td.removeAttribute("data-t");
    td.removeAttribute("data-e");
  });
  // A link to a cell in a closed group or a hidden unit shows it first.
  window.addEventListener("hashchange", function () {
    var t = doc.getElementById(decodeURIComponent(location.hash.slice(1)));
    if (!t) return;
    var u = t.closest(".unit");
    if (u && u.classList.contains("hide")) { if (place) place.value = ""; apply(); }
    var d = t.closest("details");
    if (d) d.open = true;
  });
  doc.documentElement.setAttribute("data-script", "ran");
})();
)JS";

}  // namespace

// The view points to a constant with static storage, so it stays valid for the whole run. In the
// grid, the label column has z-index 1, the day heads 2 and the corner 3, so that the corner
// covers both while scrolling. A cell with both x and cf needs its own rule because one box-shadow
// replaces another: insets of 2px and 4px give two rings of 2px. For print, the sticky cells
// become static and the scroll box opens, since paper cannot scroll. The first section's heading
// gets no page break, which avoids a blank first page.
std::string_view report_style() {
    return style;
}

// The script looks up its elements as it runs, so it must come after them in the page. In apply
// the order matters: rows are hidden first, then error groups without a visible row, then list
// entries whose group is hidden. A coverage title is built on the first mouseover, after which its
// data attributes are removed: "3 4 2 5 100 0 0 0" gives "actual 3 of required 4 (minimum 2,
// maximum 5); factor 100 %". The toggle opens all error groups if at least one is closed,
// otherwise it closes them.
std::string_view report_script() {
    return script;
}

}  // namespace staffomat::tools
