/*
 * Serves a conference's two documents, BRIEF.md and DEBRIEF.md, and its actions roll-up as JSON.
 * The GET handler bundles both texts with their modification times and the conference status. The
 * PUT handler takes a text and the mtime the client last saw, and passes both to
 * write_conf_doc_if_current, whose result says whether the write was stale. A client therefore
 * sends back the mtime from its GET or from its previous PUT, so each save is checked against the
 * version it edited.
 */
#include "server/conf_doc_routes.hpp"

#include <optional>

#include "agenda/actions.hpp"
#include "agenda/conf_docs.hpp"
#include "agenda/conf_status.hpp"
#include "platform/errors.hpp"
#include "vault/paths.hpp"

namespace marquill {

Response get_conf_doc(const Request& req) {
  const std::string slug = req.query("slug");
  const json data = load_agenda(slug);
  // An agenda that json_truthy judges falsy is treated as an unknown conference.
  if (!json_truthy(data)) return Response::error("not found", 404);
  // A document that cannot be read answers as an empty string rather than failing the request, so
  // a conference without a brief still gets 200.
  return Response::json_body(json{{"status", conf_status(data)},
                                  {"brief", read_conf_doc(slug, "BRIEF.md").value_or("")},
                                  {"debrief", read_conf_doc(slug, "DEBRIEF.md").value_or("")},
                                  {"brief_mtime", conf_doc_mtime(slug, "BRIEF.md")},
                                  {"debrief_mtime", conf_doc_mtime(slug, "DEBRIEF.md")}});
}

Response put_conf_doc(const Request& req) {
  const std::string slug = req.query("slug"), name = req.query("name");
  // conf_doc_path refuses both an unknown slug and a name it does not accept, so this check comes
  // before the body is parsed.
  if (!conf_doc_path(slug, name)) return Response::error("not found", 404);

  std::string error;
  const auto parsed = req.json_object_body(error);
  if (!parsed) return Response::error(error, 400);
  const json& body = *parsed;

  std::optional<std::string> text;
  // A missing or null text stays nullopt rather than becoming an empty string, so the write call
  // can tell "no text given" from an empty document.
  if (auto it = body.find("text"); it != body.end() && !it->is_null()) {
    if (!it->is_string()) return Response::error("text must be a string.", 400);
    text = it->get<std::string>();
  }
  std::optional<double> mtime;
  // The same holds for mtime. is_number accepts integer JSON numbers too, and they convert to
  // double.
  if (auto it = body.find("mtime"); it != body.end() && !it->is_null()) {
    if (!it->is_number()) return Response::error("mtime must be a number.", 400);
    mtime = it->get<double>();
  }

  ConfDocWrite result;
  try {
    result = write_conf_doc_if_current(slug, name, text, mtime);
  } catch (const ValueError&) {
    return Response::error("not found", 404);  // the folder went away meanwhile
  }
  // A stale write answers with the current mtime and text, giving the client the newer version in
  // the same answer.
  if (result.stale)
    return Response::json_body(json{{"error", "stale"}, {"mtime", result.mtime}, {"text", result.text}}, 409);
  return Response::json_body(json{{"ok", true}, {"mtime", result.mtime}});
}

Response get_actions(const Request& req) {
  json payload = actions_payload(req.query("slug"));
  // actions_payload answers null for an unknown conference, and that null maps to 404.
  if (payload.is_null()) return Response::error("not found", 404);
  return Response::json_body(payload);
}

}  // namespace marquill
