// JSON calls to the local server. Every PUT and POST carries the marker
// header that the server's same-origin check asks for; the browser adds
// Origin itself.

export class ApiError extends Error {
  constructor(message, status, body) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.body = body;
  }
}

export function url(path, params) {
  if (!params) return path;
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v != null && v !== '') q.set(k, v);
  const s = q.toString();
  return s ? `${path}?${s}` : path;
}

export async function request(method, path, params, body) {
  const init = { method, cache: 'no-store', headers: {} };
  if (method !== 'GET') {
    init.headers['X-Marquill-Request'] = '1';
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body ?? {});
  }
  let res;
  try {
    res = await fetch(url(path, params), init);
  } catch {
    throw new ApiError('No answer from the marquill server: it stopped, or the request failed on its side (see the terminal running it).', 0, null);
  }
  const text = await res.text();
  let data = null;
  let parsed = false;
  if (text) {
    try { data = JSON.parse(text); parsed = true; } catch { /* plain-text answer */ }
  }
  if (!res.ok) {
    let msg = (parsed && data && typeof data.error === 'string' && data.error) || (!parsed && text.trim()) || '';
    if (!msg && parsed && Array.isArray(data?.errors) && data.errors.length) msg = data.errors.join('; ');
    throw new ApiError(msg || `The server answered ${res.status}.`, res.status, parsed ? data : null);
  }
  if (text && !parsed) throw new ApiError('The server sent an answer that is not JSON.', res.status, null);
  return data;
}

export const get = (path, params) => request('GET', path, params);
export const put = (path, params, body) => request('PUT', path, params, body);
export const post = (path, params, body) => request('POST', path, params, body);

// A request that needs the full answer even when its status is an error
// (the validate and create routes answer 422 with a useful body).
export async function postForBody(path, body) {
  try {
    return { status: 200, data: await post(path, null, body) };
  } catch (e) {
    if (e instanceof ApiError && e.body && typeof e.body === 'object') return { status: e.status, data: e.body, error: e };
    throw e;
  }
}
