/*
 * Turns request fields into a checked filter, and figures computed elsewhere into complete HTML
 * pages or CSV texts. ReadFilter comes first: it yields the selection for the figures, the texts
 * the form shows again and a rebuilt query string that links carry from page to page. The page
 * functions build sections from small helpers and pass them to Layout, which adds the header and
 * navigation and hands over to Document. Titles and labels travel as plain text and are escaped
 * where they enter the markup, while content arguments are already HTML. The CSV functions take
 * the same rows as the pages but write them with less formatting.
 */
#include "DashboardPages.h"

#include <algorithm>
#include <charconv>

#include "DashboardDates.h"
#include "DashboardHtml.h"

namespace backend {
namespace {

using html::Escape;

// Devices listed on the page, longest without a sync first; the CSV holds them all.
constexpr std::size_t kDevicesShown = 500;
// The limit is inclusive: a tablet at exactly 14 days counts as stale. The summary's label says "2
// semanas" in words, so it has to change together with this number.
constexpr std::int64_t kStaleDays = 14;

// Percent-encodes the bytes outside the unreserved URL characters, so a UTF-8 letter becomes one
// group per byte: "é" gives %C3%A9 and a space gives %20.
std::string UrlEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: with a signed char, a byte above 127 would shift to a negative
    // index into kHex. For 0xC3 the two indexes are 12 and 3, giving "C3".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Returns a pointer into the map, or null when the field is absent, so a caller can tell a missing
// field from an empty one. The pointer is good as long as the map's entry lives.
const std::string* Find(const std::map<std::string, std::string>& fields, const char* name) {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

// Empty text is not a number here, although all_of alone would accept it.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One link of the page header. The name is written into the page without escaping, so it has to be
// plain literal text.
struct NavItem {
    const char* path;
    const char* name;
    bool keepsFilter;
};

// Layout compares these paths with the path a page passes as its own, so the two spellings must
// stay identical for the current page to be marked. The learner search takes no filter, hence its
// false.
const NavItem kNav[] = {{"/dashboard/", "Resumen", true},
                        {"/dashboard/registros", "Registros", true},
                        {"/dashboard/lecciones", "Lecciones", true},
                        {"/dashboard/pantallas", "Pantallas", true},
                        {"/dashboard/tabletas", "Tabletas", true},
                        {"/dashboard/estudiantes", "Buscar estudiante", false}};

// The value is escaped but the field name is not; callers pass a literal name.
std::string Hidden(const char* name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Escape(value) + "\">";
}

// Wraps a finished body in the HTML page. The title is plain text and is escaped here, while the
// body goes in untouched and must be valid markup already.
std::string Document(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>" +
           Escape(title) + " · Tovra</title><style>" + DashboardStyle() + "</style></head><body>" + body +
           "</body></html>";
}

// Builds the frame shared by the signed-in pages. The title is escaped here, both in the heading
// and through Document, so callers must pass it unescaped; content is inserted as HTML.
std::string Layout(const PageFrame& frame, const char* current, const std::string& title,
                   const std::string& content) {
    std::string body = "<header><span class=\"brand\">Tovra · Panel del programa</span><nav>";
    for (const NavItem& item : kNav) {
        std::string href = item.path;
        // The query is either empty or starts with "?", so it can be joined straight to the path.
        // This keeps the dates, department and campaign when the user moves to another page.
        if (item.keepsFilter) href += frame.filter.query;
        body += "<a href=\"" + Escape(href) + "\"" +
                (std::string(item.path) == current ? " aria-current=\"page\"" : "") + ">" + item.name +
                "</a>";
    }
    // Signing out changes state, so it is a POST form carrying the form token rather than a plain
    // link.
    body += "</nav><form method=\"post\" action=\"/dashboard/salir\" class=\"signout\">" +
            Hidden("csrf", frame.formToken) + "<span>" + Escape(frame.staffName) +
            "</span> <button type=\"submit\">Salir</button></form></header><main><h1>" + Escape(title) +
            "</h1>" + content + "</main>";
    return Document(title, body);
}

// The filter form (GET: it changes nothing, so it carries no form token).
std::string FilterForm(const PageFrame& frame, const TownMap& towns, const char* action,
                       bool withDates = true, const std::vector<int>* lessonIds = nullptr) {
    const PageFilter& f = frame.filter;
    std::string form =
        "<section><form method=\"get\" action=\"" + std::string(action) + "\" class=\"filters\">";
    // A null list means the page has no lesson selector; an empty list still draws one, without
    // options.
    if (lessonIds) {
        form += "<label>Lección <select name=\"leccion\">";
        for (int id : *lessonIds)
            form += "<option value=\"" + std::to_string(id) + "\"" + (id == f.lessonId ? " selected" : "") +
                    ">" + Escape(std::to_string(id) + ". " + frame.lessons->LessonName(id)) + "</option>";
        form += "</select></label>";
    }
    // The boxes are filled from the typed texts, not from the accepted selection. After a reversed
    // range both dates are therefore still there to correct, although neither is applied.
    if (withDates)
        form += "<label>Desde <input type=\"date\" name=\"desde\" value=\"" + Escape(f.from) +
                "\"></label><label>Hasta <input type=\"date\" name=\"hasta\" value=\"" + Escape(f.to) +
                "\"></label>";
    form += "<label>Departamento <select name=\"departamento\"><option value=\"\">Todos</option>";
    // These options have no value attribute, so the browser submits the department's name itself,
    // which is what ReadFilter looks up.
    for (const std::string& d : towns.Departments())
        form += "<option" + std::string(d == f.department ? " selected" : "") + ">" + Escape(d) + "</option>";
    // The link that clears the filters leads to the bare page address. On a page with a lesson
    // selector it keeps the chosen lesson, for instance "?leccion=3", because the lesson decides
    // what the page is about.
    form +=
        "</select></label><label>Campaña <input name=\"campana\" inputmode=\"numeric\" size=\"8\" value=\"" +
        Escape(f.campaign) + "\"></label><button type=\"submit\">Aplicar</button> <a href=\"" +
        std::string(action) + (lessonIds && f.lessonId ? "?leccion=" + std::to_string(f.lessonId) : "") +
        "\">Quitar filtros</a></form>";
    // Rejected fields are explained below the form, and the page is still drawn with the filters
    // that were accepted.
    for (const std::string& p : f.problems)
        form += "<p class=\"problem\">" + Escape(p) + "</p>";
    return form + "</section>";
}

// The address already has a "?" before tabla, so the filter's own leading "?" is cut off and "&"
// put in its place. Table "pantallas" with "?desde=2026-01-01" and "leccion=3" gives
// "?tabla=pantallas&desde=2026-01-01&leccion=3".
std::string CsvLink(const PageFrame& frame, const std::string& table, const std::string& extraQuery = {}) {
    std::string href = "/dashboard/descargas?tabla=" + table;
    if (!frame.filter.query.empty()) href += "&" + frame.filter.query.substr(1);
    if (!extraQuery.empty()) href += "&" + extraQuery;
    return "<p class=\"csv\"><a href=\"" + Escape(href) + "\" download>Descargar la tabla (CSV)</a></p>";
}

// The title is plain text and is escaped here; the content must already be HTML.
std::string Section(const std::string& title, const std::string& content) {
    return "<section><h2>" + Escape(title) + "</h2>" + content + "</section>";
}

// A long table folded away under its summary line, readable without script.
std::string Folded(std::size_t rows, const std::string& table) {
    return "<details><summary>Ver la tabla (" + html::Count(static_cast<std::int64_t>(rows)) +
           " filas)</summary>" + table + "</details>";
}

std::string Figure(const std::string& value, const std::string& label) {
    return "<div class=\"figure\"><b>" + Escape(value) + "</b>" + Escape(label) + "</div>";
}

// A right-aligned table cell for a whole number. It returns markup, so its result must not be
// escaped again.
std::string Num(std::int64_t n) {
    return "<span class=\"n\">" + html::Count(n) + "</span>";
}

// The counterpart of Num for values already formatted as text, such as percentages and durations.
std::string Right(const std::string& text) {
    return "<span class=\"n\">" + Escape(text) + "</span>";
}

// Learners by department, or by municipality once the filter names a department.
std::string PlaceChart(const PageFilter& filter, const RegistrationFigures& f) {
    // The bars carry the count twice: as a number that sets the length and as the text written
    // beside it. The group for unknown places is highlighted so it is not read as a department.
    std::vector<html::Bar> bars;
    if (filter.department.empty()) {
        for (const NamedCount& d : f.departments)
            bars.push_back(
                {d.name, static_cast<double>(d.count), html::Count(d.count), d.name == kUnknownPlace});
        return html::HorizontalBars("Estudiantes registrados por departamento", bars);
    }
    for (const MunicipalityCount& m : f.municipalities)
        bars.push_back({m.municipality, static_cast<double>(m.learners), html::Count(m.learners), false});
    return html::HorizontalBars("Estudiantes registrados por municipio de " + filter.department, bars);
}

// Repeats the titles PlaceChart gives its pictures, with the same test on the department, so
// heading and chart name the same thing. Change the wording in both.
std::string PlaceHeading(const PageFilter& filter) {
    return filter.department.empty() ? std::string("Estudiantes registrados por departamento")
                                     : "Estudiantes registrados por municipio de " + filter.department;
}

// The label stays in the "YYYY-MM-DD" form because html::Columns finds the first entry of a month
// from it; a date already turned into "DD/MM/YYYY" would break that.
std::vector<html::Bar> WeekColumns(const RegistrationFigures& f) {
    std::vector<html::Bar> columns;
    for (const WeekCount& w : f.weeks)
        columns.push_back({w.weekStart, static_cast<double>(w.learners), html::Count(w.learners), false});
    return columns;
}

// The label joins id and name, as in "2. Presupuesto", so lessons with the same name can still be
// told apart.
std::string LessonChart(const std::vector<LessonRow>& lessons) {
    std::vector<html::BarPair> rows;
    for (const LessonRow& l : lessons)
        rows.push_back({std::to_string(l.lessonId) + ". " + l.name, static_cast<double>(l.started),
                        static_cast<double>(l.finished), html::Count(l.started), html::Count(l.finished)});
    return html::PairedBars("Lecciones iniciadas y terminadas", "Iniciadas", "Terminadas", rows);
}

// Puts the filter into one sentence, adding a comma only when something precedes. From 2026-01-05
// with no end date and department Cortés it reads "Filtro: del 05/01/2026 al día de hoy,
// departamento Cortés." With no filter it returns nothing, so no empty paragraph appears.
std::string PlaceNote(const PageFilter& f) {
    std::string note;
    if (!f.from.empty() || !f.to.empty())
        note += "del " + (f.from.empty() ? std::string("principio") : html::Day(f.from)) + " al " +
                (f.to.empty() ? std::string("día de hoy") : html::Day(f.to));
    if (!f.department.empty())
        note += (note.empty() ? "" : ", ") + std::string("departamento ") + f.department;
    if (!f.campaign.empty()) note += (note.empty() ? "" : ", ") + std::string("campaña ") + f.campaign;
    return note.empty() ? std::string() : "<p class=\"note\">Filtro: " + Escape(note) + ".</p>";
}

} // namespace

// The style sheet is written into each page by Document, so pages need no second request for it.
// Neighbouring literals are joined without a separator: where a line breaks between two values,
// the space before the closing quote is part of the CSS.
const char* DashboardStyle() {
    return "*{box-sizing:border-box}body{margin:0;font-family:system-ui,'Segoe UI',Roboto,'Noto Sans',"
           "'DejaVu Sans',Arial,sans-serif;color:#1d2733;background:#f1f4f8;line-height:1.4}"
           "header{background:#1f4e79;color:#fff;padding:.5rem 1.2rem;display:flex;flex-wrap:wrap;"
           "align-items:center;gap:.4rem 1.2rem}.brand{font-weight:700;font-size:1.1rem}"
           "nav{display:flex;flex-wrap:wrap;gap:.2rem}nav a{color:#fff;text-decoration:none;padding:.3rem "
           ".6rem;"
           "border-radius:4px}nav a:hover,nav a[aria-current=page]{background:rgba(255,255,255,.18)}"
           ".signout{margin-left:auto}main{max-width:1100px;margin:0 auto;padding:.5rem 1.2rem 3rem}"
           "h1{font-size:1.5rem;margin:1rem 0 .5rem}h2{font-size:1.1rem;margin:0 0 .6rem}"
           "section{background:#fff;border-radius:8px;padding:1rem 1.2rem;margin:1rem 0;"
           "box-shadow:0 1px 3px rgba(20,40,70,.1)}.figures{display:flex;flex-wrap:wrap;gap:1rem;margin:1rem "
           "0}"
           ".figure{flex:1 1 9rem;background:#fff;border-radius:8px;padding:.7rem 1rem;"
           "box-shadow:0 1px 3px rgba(20,40,70,.1);font-size:.9rem;color:#4a5768}"
           ".figure "
           "b{display:block;font-size:1.7rem;color:#1d2733}.chart{display:block;max-width:100%;height:auto}"
           "table{border-collapse:collapse;width:100%;font-size:.93rem;margin:.6rem 0}"
           "th,td{text-align:left;padding:.3rem .5rem;border-bottom:1px solid #e2e7ee;vertical-align:top}"
           "td:first-child{white-space:nowrap}"
           "th{background:#f5f7fa}.n{display:block;text-align:right;font-variant-numeric:tabular-nums}"
           ".filters{display:flex;flex-wrap:wrap;gap:.8rem;align-items:flex-end}"
           "label{display:flex;flex-direction:column;font-size:.85rem;gap:.15rem;color:#4a5768}"
           "input,select,button{font:inherit;padding:.35rem .5rem;border:1px solid #b9c3cf;border-radius:4px}"
           "button{background:#1f4e79;color:#fff;border-color:#1f4e79;cursor:pointer}"
           "header button{background:#fff;color:#1f4e79}.csv{font-size:.9rem;margin:.3rem 0}"
           ".note{color:#566273;font-size:.9rem}.problem{color:#a32222;font-weight:600}"
           ".standout{color:#b4461c;font-weight:700}summary{cursor:pointer;color:#1f4e79;margin:.4rem 0}"
           "dl{display:grid;grid-template-columns:max-content 1fr;gap:.3rem "
           "1rem}dt{color:#566273}dd{margin:0}"
           ".signin{max-width:26rem;margin:4rem auto}.signin "
           "form{display:flex;flex-direction:column;gap:.8rem}";
}

PageFilter ReadFilter(const std::map<std::string, std::string>& fields, const TownMap& towns) {
    PageFilter f;
    // Accepted fields in the order they are checked; the query string is built from these alone,
    // so a rejected value is not carried to the next page.
    std::vector<std::pair<const char*, std::string>> kept;
    // Shared by both dates. An absent or empty field means no limit on that side and is not a
    // problem.
    auto day = [&](const char* name, std::string& shown, std::string& selected) {
        const std::string* v = Find(fields, name);
        if (!v || v->empty()) return;
        shown = *v;
        // The length test admits just the bare ten-character date, without a time after it. The
        // comparison of the two dates below relies on this fixed form.
        if (DayNumber(*v) && v->size() == 10) {
            selected = *v;
            kept.emplace_back(name, *v);
        } else {
            f.problems.push_back("La fecha «" + *v + "» no es válida; se usa el formato AAAA-MM-DD.");
        }
    };
    day("desde", f.from, f.selection.fromDay);
    day("hasta", f.to, f.selection.toDay);
    // Dates written year first sort as text in calendar order, so "2026-02-01" > "2026-01-31"
    // needs no conversion. Equal dates pass and select a single day.
    if (!f.selection.fromDay.empty() && !f.selection.toDay.empty() &&
        f.selection.fromDay > f.selection.toDay) {
        f.problems.push_back("La fecha inicial es posterior a la final; se muestran todas las fechas.");
        f.selection.fromDay.clear();
        f.selection.toDay.clear();
        // At this point kept can hold nothing but the two dates. Clearing it would lose other
        // filters if this check were moved below them.
        kept.clear();
    }
    if (const std::string* d = Find(fields, "departamento"); d && !d->empty()) {
        f.department = *d;
        if (towns.HasDepartment(*d)) {
            // The selection works with town ids, so the department's name is resolved to its towns
            // here.
            f.selection.townIds = towns.TownIdsOf(*d);
            kept.emplace_back("departamento", *d);
        } else {
            f.problems.push_back("No hay un departamento llamado «" + *d + "».");
            // Pages choose between departments and municipalities by whether this name is empty.
            // An unknown name must not stay, or they would announce municipalities of a department
            // that does not exist.
            f.department.clear();
        }
    }
    if (const std::string* c = Find(fields, "campana"); c && !c->empty()) {
        f.campaign = *c;
        // The campaign stays text and is not converted, so a long number cannot overflow; leading
        // zeros are kept as well.
        if (AllDigits(*c) && c->size() <= 20) {
            f.selection.campaignId = *c;
            kept.emplace_back("campana", *c);
        } else {
            f.problems.push_back("La campaña es un número.");
        }
    }
    // The lesson is not added to kept, so the query leaves it out. Screens adds it to its CSV link
    // itself.
    if (const std::string* l = Find(fields, "leccion"); l && !l->empty()) {
        f.lesson = *l;
        int id = 0;
        // The whole text must be one positive number: "3" is accepted, while "3a", "0", "-2" and a
        // number too large for int are reported as a problem.
        auto [end, ec] = std::from_chars(l->data(), l->data() + l->size(), id);
        if (ec == std::errc() && end == l->data() + l->size() && id > 0)
            f.lessonId = id;
        else
            f.problems.push_back("La lección es un número.");
    }
    // Gives for example "?desde=2026-01-01&departamento=Cort%C3%A9s". The names are plain ASCII
    // literals, so the values alone need encoding.
    for (const auto& [name, value] : kept)
        f.query += (f.query.empty() ? "?" : "&") + std::string(name) + "=" + UrlEncode(value);
    return f;
}

namespace pages {

// Goes to Document directly, because Layout needs the signed-in person's name and navigation. The
// user name can be filled in again after a failed attempt; the password box is written empty.
std::string SignIn(const std::string& formToken, const std::string& message, const std::string& name) {
    std::string body =
        "<main class=\"signin\"><section><h1>Panel del programa Tovra</h1><p class=\"note\">Entrada "
        "para el personal del programa. Las cuentas se crean en el servidor.</p>";
    if (!message.empty()) body += "<p class=\"problem\" role=\"alert\">" + Escape(message) + "</p>";
    body +=
        "<form method=\"post\" action=\"/dashboard/entrar\">" + Hidden("csrf", formToken) +
        "<label>Usuario <input name=\"usuario\" autocomplete=\"username\" required maxlength=\"64\" "
        "value=\"" +
        Escape(name) +
        "\"></label><label>Contraseña <input type=\"password\" name=\"contrasena\" "
        "autocomplete=\"current-password\" required></label><button type=\"submit\">Entrar</button></form>"
        "</section></main>";
    return Document("Entrar", body);
}

// Draws the overview from rows that are already filtered; it adds up totals but selects nothing
// itself.
std::string Summary(const PageFrame& frame, const TownMap& towns, const RegistrationFigures& registrations,
                    const std::vector<LessonRow>& lessons, const std::vector<DeviceRow>& devices) {
    std::int64_t started = 0, finished = 0, stale = 0;
    // These totals count lessons, not people: a learner who started three lessons adds three.
    for (const LessonRow& l : lessons) {
        started += l.started;
        finished += l.finished;
    }
    // A tablet without a known last sync has a negative age and so is not counted as stale, though
    // it is part of the tablet total.
    for (const DeviceRow& d : devices)
        if (d.daysSince >= kStaleDays) ++stale;
    std::string c = FilterForm(frame, towns, "/dashboard/") + PlaceNote(frame.filter) +
                    "<div class=\"figures\">" +
                    Figure(html::Count(registrations.total), "estudiantes registrados") +
                    Figure(html::Count(started), "lecciones iniciadas") +
                    Figure(html::Count(finished), "lecciones terminadas") +
                    Figure(html::Count(static_cast<std::int64_t>(devices.size())), "tabletas") +
                    Figure(html::Count(stale), "tabletas sin sincronizar hace 2 semanas o más") + "</div>";
    // The detail link takes the filter along, so the next page opens on the same selection.
    c += Section(PlaceHeading(frame.filter),
                 PlaceChart(frame.filter, registrations) + "<p class=\"csv\"><a href=\"/dashboard/registros" +
                     Escape(frame.filter.query) + "\">Por municipio y por semana</a></p>");
    c += Section("Registros por semana",
                 html::Columns("Estudiantes registrados por semana", WeekColumns(registrations)));
    c += Section("Lecciones", LessonChart(lessons) + "<p class=\"csv\"><a href=\"/dashboard/lecciones" +
                                  Escape(frame.filter.query) + "\">Detalle de las lecciones</a></p>");
    return Layout(frame, "/dashboard/", "Resumen", c);
}

// Turns the three breakdowns into rows of HTML cells first, then lays out chart, table and CSV
// link for each of them.
std::string Registrations(const PageFrame& frame, const TownMap& towns, const RegistrationFigures& f) {
    std::vector<std::vector<std::string>> departmentRows, municipalityRows, weekRows;
    // With no registrations the share is written as 0 instead of dividing by zero. The cast keeps
    // the fraction: 30 of 240 gives 0.125, shown as 12.5 %, where whole-number division would give
    // 0.
    for (const NamedCount& d : f.departments)
        departmentRows.push_back(
            {Escape(d.name), Num(d.count),
             Right(html::Percent(f.total ? static_cast<double>(d.count) / f.total : 0))});
    for (const MunicipalityCount& m : f.municipalities)
        municipalityRows.push_back(
            {Escape(m.department), Escape(m.municipality), Escape(m.code), Num(m.learners)});
    for (const WeekCount& w : f.weeks)
        weekRows.push_back({Escape(html::Day(w.weekStart)), Num(w.learners)});

    std::string c = FilterForm(frame, towns, "/dashboard/registros") + PlaceNote(frame.filter) +
                    "<div class=\"figures\">" + Figure(html::Count(f.total), "estudiantes registrados") +
                    "</div>";
    // With a department chosen, the heading and chart switch to its municipalities, while the
    // table and its CSV stay by department.
    c += Section(frame.filter.department.empty() ? "Por departamento"
                                                 : "Por municipio de " + frame.filter.department,
                 PlaceChart(frame.filter, f) +
                     html::Table({"Departamento", "Estudiantes", "Parte del total"}, departmentRows) +
                     CsvLink(frame, "registros-departamentos"));
    // The municipality list can be long, so it is folded; the row count in the summary line comes
    // from the same rows as the table.
    c += Section("Por municipio", Folded(municipalityRows.size(),
                                         html::Table({"Departamento", "Municipio", "Código", "Estudiantes"},
                                                     municipalityRows)) +
                                      CsvLink(frame, "registros-municipios"));
    c += Section("Por semana",
                 html::Columns("Estudiantes registrados por semana", WeekColumns(f)) +
                     Folded(weekRows.size(), html::Table({"Semana del lunes", "Estudiantes"}, weekRows)) +
                     CsvLink(frame, "registros-semanas"));
    return Layout(frame, "/dashboard/registros", "Registros", c);
}

// The registered argument is just the number named in the note; the shares themselves arrive
// computed in the rows.
std::string Lessons(const PageFrame& frame, const TownMap& towns, const std::vector<LessonRow>& lessons,
                    std::int64_t registered) {
    std::vector<html::Bar> shares;
    std::vector<std::vector<std::string>> rows;
    for (const LessonRow& l : lessons) {
        const std::string name = std::to_string(l.lessonId) + ". " + l.name;
        shares.push_back({name, l.registeredShare, html::Percent(l.registeredShare), false});
        // Two different ratios stand in this row. The first divides finished by started, so 45 of
        // 60 gives 75 %, and is 0 when nobody started. The second concerns registered learners and
        // comes ready in registeredShare.
        rows.push_back({Escape(name), Num(l.started), Num(l.finished),
                        Right(html::Percent(l.started ? static_cast<double>(l.finished) / l.started : 0)),
                        Num(l.registeredFinished), Right(html::Percent(l.registeredShare))});
    }
    std::string c = FilterForm(frame, towns, "/dashboard/lecciones") + PlaceNote(frame.filter);
    c += Section(
        "Iniciadas y terminadas",
        LessonChart(lessons) +
            "<p class=\"note\">Una lección cuenta como iniciada en el día en que el estudiante empezó su "
            "primera pantalla, y como terminada cuando llegó a su última pantalla (la más alta que "
            "algún estudiante ha alcanzado en ella).</p>");
    c += Section(
        "Parte de los registrados que la terminó",
        html::HorizontalBars("Parte de los estudiantes registrados que terminó cada lección", shares) +
            "<p class=\"note\">De los " + html::Count(registered) +
            " estudiantes registrados en el periodo (con los filtros de lugar y campaña), la parte que ha "
            "terminado cada lección, cuando sea que la terminó.</p>");
    c += Section("Tabla", html::Table({"Lección", "Iniciadas", "Terminadas", "Terminadas de las iniciadas",
                                       "Registrados que la terminaron", "Parte de los registrados"},
                                      rows) +
                              CsvLink(frame, "lecciones"));
    return Layout(frame, "/dashboard/lecciones", "Lecciones", c);
}

// The rows must belong to the lesson in frame.filter.lessonId, since the names, the headings and
// the CSV link are taken from that id and not from the rows.
std::string Screens(const PageFrame& frame, const TownMap& towns, const std::vector<int>& lessonIds,
                    const std::vector<ScreenRow>& screens) {
    const int lessonId = frame.filter.lessonId;
    std::vector<html::Bar> times;
    std::vector<html::BarPair> usage;
    std::vector<std::vector<std::string>> rows;
    for (const ScreenRow& s : screens) {
        const std::string name = frame.lessons->ScreenName(lessonId, s.topicId);
        // A screen that stands out is marked in the text as well as by the highlight, so the mark
        // does not depend on seeing the colour.
        times.push_back({name, s.medianSeconds,
                         html::Seconds(s.medianSeconds) + (s.standsOut ? "  ▲ destaca" : ""), s.standsOut});
        usage.push_back(
            {name, s.helpShare, s.repeatShare, html::Percent(s.helpShare), html::Percent(s.repeatShare)});
        // Cells are HTML: the name is escaped here, and the last cell brings its own markup. The
        // order must match the header list given to html::Table below.
        rows.push_back({Escape(name), Num(s.plays), Right(html::Seconds(s.medianSeconds)),
                        Right(html::Percent(s.helpShare)), Right(html::Decimal(s.helpPerPlay)),
                        Right(html::Percent(s.repeatShare)), Right(html::Decimal(s.repeatPerPlay)),
                        s.standsOut ? "<span class=\"standout\">Sí</span>" : "No"});
    }
    std::string c =
        FilterForm(frame, towns, "/dashboard/pantallas", true, &lessonIds) + PlaceNote(frame.filter);
    // Without lessons there is nothing to name or draw, so the page ends here with a message,
    // before lessonId is put into headings.
    if (lessonIds.empty()) {
        c += Section("Pantallas", "<p>Todavía no se ha recibido ninguna lección.</p>");
        return Layout(frame, "/dashboard/pantallas", "Pantallas", c);
    }
    const std::string lesson = std::to_string(lessonId) + ". " + frame.lessons->LessonName(lessonId);
    c += Section(
        "Tiempo mediano por pantalla · " + lesson,
        html::HorizontalBars("Tiempo mediano por pantalla de la lección " + lesson, times) +
            "<p class=\"note\">Destaca (en naranja) una pantalla en la que la ayuda o la repetición se usan "
            "al menos el doble que en toda la lección (y en al menos una de cada diez veces), o cuyo tiempo "
            "mediano es al menos el doble del de la pantalla típica.</p>");
    c += Section("Uso de la ayuda y de la repetición",
                 html::PairedBars("Parte de las veces en que se usó la ayuda y la repetición", "Con ayuda",
                                  "Con repetición", usage));
    // The lesson is passed as an extra parameter because the filter's query does not contain it;
    // without it the download would not know which lesson to write.
    c += Section("Tabla", html::Table({"Pantalla", "Veces jugada", "Tiempo mediano", "Con ayuda",
                                       "Ayudas por vez", "Con repetición", "Repeticiones por vez", "Destaca"},
                                      rows) +
                              CsvLink(frame, "pantallas", "leccion=" + std::to_string(lessonId)));
    return Layout(frame, "/dashboard/pantallas", "Pantallas", c);
}

// The chart counts the whole list, while the table below it stops at kDevicesShown.
std::string Devices(const PageFrame& frame, const TownMap& towns, const std::vector<DeviceRow>& devices) {
    std::vector<html::Bar> ages;
    const std::vector<NamedCount> spans = SyncAges(devices);
    // Spans from the third onwards are highlighted. This goes by position, so it depends on the
    // order and the limits SyncAges gives its spans; a change there may need a new index here.
    for (std::size_t i = 0; i < spans.size(); ++i)
        ages.push_back(
            {spans[i].name, static_cast<double>(spans[i].count), html::Count(spans[i].count), i >= 2});
    std::vector<std::vector<std::string>> rows;
    // The rows are taken in the order given, so the caller must pass the tablets longest without a
    // sync first for the cut to keep the right ones.
    for (std::size_t i = 0; i < devices.size() && i < kDevicesShown; ++i) {
        const DeviceRow& d = devices[i];
        // A negative age means the last sync is not known and is shown as a dash. It also fails
        // the kStaleDays test below, so the dash is not marked as standing out.
        const std::string days = d.daysSince < 0 ? std::string("—") : html::Count(d.daysSince);
        rows.push_back(
            {d.name.empty() ? "<i>(sin nombre)</i>" : Escape(d.name), Num(d.learners),
             Escape(html::Day(d.lastSync)),
             d.daysSince >= kStaleDays ? "<span class=\"standout n\">" + days + "</span>" : Right(days)});
    }
    std::string c =
        FilterForm(frame, towns, "/dashboard/tabletas") + PlaceNote(frame.filter) +
        "<p class=\"note\">Las fechas filtran la última sincronización; el lugar y la campaña, los "
        "estudiantes de cada tableta.</p>";
    c += Section("Tiempo desde la última sincronización",
                 html::HorizontalBars("Tabletas por tiempo desde su última sincronización", ages));
    // The caption appears only when rows were cut off. With 620 tablets it says that the 500
    // longest without a sync are shown, of 620; with exactly 500 there is none.
    std::string caption = devices.size() > kDevicesShown
                              ? "Las " + std::to_string(kDevicesShown) +
                                    " tabletas que llevan más tiempo sin "
                                    "sincronizar, de " +
                                    html::Count(static_cast<std::int64_t>(devices.size())) +
                                    "; la tabla completa en CSV."
                              : std::string();
    c += Section("Tabletas, las que llevan más tiempo sin sincronizar primero",
                 html::Table({"Tableta", "Estudiantes", "Última sincronización", "Días sin sincronizar"},
                             rows, caption) +
                     CsvLink(frame, "tabletas"));
    return Layout(frame, "/dashboard/tabletas", "Tabletas", c);
}

// The search is a POST, so the identity or phone number travels in the request body and does not
// become part of the page address. The form token goes with it.
std::string LearnerSearch(const PageFrame& frame, const std::string& message) {
    std::string c = "<section><form method=\"post\" action=\"/dashboard/estudiantes\" class=\"filters\">" +
                    Hidden("csrf", frame.formToken) +
                    "<label>Número de identidad o teléfono <input name=\"buscar\" required maxlength=\"64\" "
                    "autocomplete=\"off\"></label><button type=\"submit\">Buscar</button></form>";
    if (!message.empty()) c += "<p class=\"problem\" role=\"alert\">" + Escape(message) + "</p>";
    c += "<p class=\"note\">Los datos personales de un estudiante solo se muestran en su propia página, y "
         "cada "
         "consulta queda registrada con el nombre de quien la hizo.</p></section>";
    return Layout(frame, "/dashboard/estudiantes", "Buscar estudiante", c);
}

// Shows one learner's record and lessons. The title is the bare name, which Layout escapes, and
// the search entry is marked as current in the navigation.
std::string Learner(const PageFrame& frame, const TownMap& towns, const LearnerDetails& l) {
    // Null when the town id is not known; the record's own town text is then shown and the
    // department becomes a dash.
    const Town* town = towns.TownOf(l.townId);
    // The app's default birth date, 0000-00-00, is no date.
    const std::string birth = l.birthdate.rfind("0000", 0) == 0 ? std::string() : l.birthdate;
    // Writes one term and its value, with a dash for an empty value so that a gap is visible. The
    // value is escaped here, the literal name is not.
    auto item = [](const char* name, const std::string& value) {
        return "<dt>" + std::string(name) + "</dt><dd>" + (value.empty() ? "—" : Escape(value)) + "</dd>";
    };
    // The birth date is cut at the first space to drop a time of day: "1990-05-14 00:00:00"
    // becomes 14/05/1990. Without a space, find returns npos and the whole text is kept. A gender
    // code other than "m" or "f" is shown as stored.
    std::string data = "<dl>" + item("Nombres", l.firstName) + item("Apellidos", l.lastName) +
                       item("Número de identidad", l.idCode) +
                       item("Fecha de nacimiento", html::Day(birth.substr(0, birth.find(' ')))) +
                       item("Género", l.gender == "m"   ? "Masculino"
                                      : l.gender == "f" ? "Femenino"
                                                        : l.gender) +
                       item("Teléfono", l.phoneNumber) + item("Correo electrónico", l.email) +
                       item("Municipio", town ? town->name : l.town) +
                       item("Departamento", town ? town->department : std::string()) +
                       item("Campaña", l.campaignId) + item("Tableta", l.deviceName) +
                       item("Registrado", html::Day(l.registerAt)) +
                       item("Última actualización", html::Day(l.modifiedAt)) +
                       item("Foto", l.hasPhoto ? "Registrada (no se muestra)" : "Sin foto") + "</dl>";
    std::vector<std::vector<std::string>> rows;
    for (const LearnerLesson& s : l.lessons) {
        // The last screen must be known first: without the test for > 0, a lesson with both ids at
        // 0 would count as finished. With a last screen of 12, reaching 12 gives "Sí" and 11 gives
        // "No".
        const bool finished = s.finalTopicId > 0 && s.reachedTopicId >= s.finalTopicId;
        rows.push_back({Escape(std::to_string(s.lessonId) + ". " + frame.lessons->LessonName(s.lessonId)),
                        Escape(html::Day(s.beginDate)), Escape(html::Day(s.endDate)),
                        Right(html::Seconds(s.playTime)), Num(s.screens), finished ? "Sí" : "No",
                        Escape(html::Day(s.processedAt))});
    }
    std::string c =
        Section("Datos del estudiante", data) +
        Section(
            "Lecciones",
            html::Table({"Lección", "Inicio", "Fin", "Tiempo", "Pantallas", "Terminada", "Recibida"}, rows));
    return Layout(frame, "/dashboard/estudiantes", l.firstName + " " + l.lastName, c);
}

// The empty path matches no navigation entry, so none is marked as the current page.
std::string NotFound(const PageFrame& frame) {
    return Layout(
        frame, "", "Página no encontrada",
        "<section><p>Esta página no existe. <a href=\"/dashboard/\">Volver al resumen</a>.</p></section>");
}

} // namespace pages

namespace csv {
namespace {

// Within csv this name hides the HTML Document above. Cells go through Field here, so the callers
// below pass raw text and must not quote it themselves.
std::string Document(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows) {
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it some
    // of them show accented letters wrongly.
    std::string out = "\xEF\xBB\xBF";
    auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += (i ? "," : "") + Field(cells[i]);
        // Lines end in CR LF, the usual CSV line end, and the last row has one too.
        out += "\r\n";
    };
    line(header);
    for (const auto& row : rows)
        line(row);
    return out;
}

// Four decimals and no percent sign, so the column can be calculated with: 0.125 is written as
// 0.1250. It also serves averages per play, which may exceed 1.
std::string Ratio(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", share);
    return text;
}

} // namespace

std::string Field(const std::string& text) {
    std::string value = text;
    // Spreadsheets read text starting with one of these characters as a formula, so an apostrophe
    // is put in front: "=1+1" becomes "'=1+1" and "-5" becomes "'-5". The cast matters for UTF-8:
    // as a signed char, the first byte of "Á" would be negative and pass as a control character.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
                           static_cast<unsigned char>(value[0]) < 0x20))
        value = "'" + value;
    // This follows the apostrophe step, so a value that needs both gets its apostrophe inside the
    // quotes.
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    // Quotes inside the value are doubled, so that a reader does not take them for the end of the
    // cell: a "b", c is written as "a ""b"", c".
    std::string quoted = "\"";
    for (char c : value)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Counts are written as bare digits without the thousands separator of the page, since a comma
// would split or quote the cell.
std::string Departments(const RegistrationFigures& f) {
    std::vector<std::vector<std::string>> rows;
    for (const NamedCount& d : f.departments)
        rows.push_back({d.name, std::to_string(d.count)});
    return Document({"departamento", "estudiantes"}, rows);
}

std::string Municipalities(const RegistrationFigures& f) {
    std::vector<std::vector<std::string>> rows;
    for (const MunicipalityCount& m : f.municipalities)
        rows.push_back({m.department, m.municipality, m.code, std::to_string(m.learners)});
    return Document({"departamento", "municipio", "codigo", "estudiantes"}, rows);
}

// The week's first day stays in year-first form, which sorts correctly as text.
std::string Weeks(const RegistrationFigures& f) {
    std::vector<std::vector<std::string>> rows;
    for (const WeekCount& w : f.weeks)
        rows.push_back({w.weekStart, std::to_string(w.learners)});
    return Document({"semana_desde", "estudiantes"}, rows);
}

// Holds the started and finished counts but not their ratio, which the page works out for display.
std::string Lessons(const std::vector<LessonRow>& lessons) {
    std::vector<std::vector<std::string>> rows;
    for (const LessonRow& l : lessons)
        rows.push_back({std::to_string(l.lessonId), l.name, std::to_string(l.started),
                        std::to_string(l.finished), std::to_string(l.registeredFinished),
                        Ratio(l.registeredShare)});
    return Document({"leccion", "nombre", "iniciadas", "terminadas", "registrados_que_la_terminaron",
                     "parte_de_los_registrados"},
                    rows);
}

std::string Screens(int lessonId, const std::vector<ScreenRow>& screens, const LessonCatalog& catalog) {
    std::vector<std::vector<std::string>> rows;
    for (const ScreenRow& s : screens) {
        char median[32];
        // The median is given in seconds with one decimal, 65.25 s as a plain number rather than
        // the page's minutes and seconds.
        std::snprintf(median, sizeof median, "%.1f", s.medianSeconds);
        rows.push_back({std::to_string(lessonId), std::to_string(s.topicId),
                        catalog.ScreenName(lessonId, s.topicId), std::to_string(s.plays), median,
                        Ratio(s.helpShare), Ratio(s.helpPerPlay), Ratio(s.repeatShare),
                        Ratio(s.repeatPerPlay), s.standsOut ? "1" : "0"});
    }
    // Header and cells are matched by position alone, so a new column has to be added at the same
    // place in both lists.
    return Document({"leccion", "pantalla", "nombre", "veces", "tiempo_mediano_s", "parte_con_ayuda",
                     "ayudas_por_vez", "parte_con_repeticion", "repeticiones_por_vez", "destaca"},
                    rows);
}

// Writes the whole list, without the page's limit on rows. An unknown age becomes an empty cell,
// because -1 would be read as a number of days.
std::string Devices(const std::vector<DeviceRow>& devices) {
    std::vector<std::vector<std::string>> rows;
    for (const DeviceRow& d : devices)
        rows.push_back({d.name, std::to_string(d.learners), d.lastSync,
                        d.daysSince < 0 ? std::string() : std::to_string(d.daysSince)});
    return Document({"tableta", "estudiantes", "ultima_sincronizacion", "dias_sin_sincronizar"}, rows);
}

} // namespace csv
} // namespace backend
