// Keeps the browser's copy of a note's sections in step with the file.
//
// Only sections the user changed are sent; each save first re-reads the
// note so that text other writers appended meanwhile (transcripts, action
// items, the assistant's sections) is picked up instead of overwritten.
// Failed saves are retried with back-off until they succeed.

export const EDITABLE = ['Human notes', 'Transcript', 'Actions', 'Links', 'Scratchpad'];
export const AGENT = ['Summary', 'Research', 'AI notes'];

const PERMANENT = new Set([400, 403, 404, 413]);

export class NoteSync {
  // load(): Promise<{sections, mtime}>; save(sections): Promise<{mtime, links}>
  // onSection(name, text, how): a section changed under the user
  // onStatus(state, detail): 'saved' | 'dirty' | 'saving' | 'retrying' | 'failed'
  constructor({ load, save, onSection = () => {}, onStatus = () => {}, onNotice = () => {}, delay = 700 }) {
    Object.assign(this, { load, save, onSection, onStatus, onNotice, delay });
    this.base = {};
    this.value = {};
    this.mtime = 0;
    this.timer = null;
    this.inflight = null;
    this.retryDelay = 2000;
    this.state = 'saved';
    this.closed = false;
  }

  reset(note) {
    this.base = { ...note.sections };
    this.value = { ...note.sections };
    this.mtime = note.mtime;
    this.setStatus('saved');
  }

  get(name) { return this.value[name] ?? ''; }

  dirty() { return EDITABLE.filter((n) => (this.value[n] ?? '') !== (this.base[n] ?? '')); }

  set(name, text) {
    if (!EDITABLE.includes(name)) throw new Error(`${name} is not editable`);
    this.value[name] = text;
    if (this.state !== 'failed' && this.state !== 'retrying') this.setStatus(this.dirty().length ? 'dirty' : 'saved');
    this.schedule(this.delay);
  }

  setStatus(state, detail) {
    this.state = state;
    this.onStatus(state, detail);
  }

  schedule(ms) {
    if (this.closed) return;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => { this.timer = null; this.flush(); }, ms);
  }

  // Applies the file's current sections: untouched sections take the file's
  // text; an edited section that the file only extended gets the addition
  // appended to the user's text; any other clash keeps the user's text.
  merge(note) {
    const server = note.sections || {};
    for (const name of Object.keys(server)) {
      const theirs = server[name] ?? '';
      const base = this.base[name] ?? '';
      const mine = this.value[name] ?? '';
      if (theirs === base) continue;
      if (theirs === mine) {
        this.base[name] = theirs;
        continue;
      }
      if (!EDITABLE.includes(name) || mine === base) {
        this.base[name] = theirs;
        this.value[name] = theirs;
        this.onSection(name, theirs, 'replaced');
        continue;
      }
      const stem = base.replace(/\s+$/, '');
      if (theirs.startsWith(stem)) {
        const added = theirs.slice(stem.length);
        const keep = mine.replace(/\s+$/, '');
        let next;
        if (!keep) next = added.replace(/^\s+/, '');
        else if (/^\s/.test(added)) next = keep + added;
        else next = `${keep}\n${added}`;
        this.value[name] = next;
        this.onSection(name, next, 'appended');
      } else {
        this.onNotice(`${name} was also changed outside this window; your version is kept.`);
      }
      this.base[name] = theirs;
    }
    if (note.mtime) this.mtime = note.mtime;
  }

  // Re-reads the note when nothing is pending, to show other writers' work.
  async refresh() {
    if (this.closed || this.inflight || this.timer) return;
    const note = await this.load();
    if (this.inflight || this.timer) return;
    if (note.mtime !== this.mtime) this.merge(note);
  }

  flush() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.inflight) {
      this.again = true;
      return this.inflight;
    }
    if (!this.dirty().length) {
      if (this.state !== 'saved') this.setStatus('saved');
      return Promise.resolve(true);
    }
    this.inflight = this.run().finally(() => {
      this.inflight = null;
      if (this.again && !this.closed) {
        this.again = false;
        if (this.dirty().length) this.schedule(0);
      }
    });
    return this.inflight;
  }

  async run() {
    this.setStatus('saving');
    try {
      this.merge(await this.load());
      const payload = {};
      for (const n of this.dirty()) payload[n] = this.value[n] ?? '';
      if (Object.keys(payload).length) {
        const linksBefore = this.value.Links ?? '';
        const res = await this.save(payload);
        for (const [n, text] of Object.entries(payload)) this.base[n] = text;
        if (typeof res?.mtime === 'number') this.mtime = res.mtime;
        if (typeof res?.links === 'string' && 'Human notes' in payload) {
          const untouched = (this.value.Links ?? '') === linksBefore;
          this.base.Links = res.links;
          if (untouched && res.links !== this.value.Links) {
            this.value.Links = res.links;
            this.onSection('Links', res.links, 'harvested');
          }
        }
      }
      this.retryDelay = 2000;
      this.setStatus(this.dirty().length ? 'dirty' : 'saved');
      if (this.dirty().length) this.schedule(this.delay);
      return true;
    } catch (err) {
      if (err && PERMANENT.has(err.status)) {
        this.setStatus('failed', err);
      } else {
        this.setStatus('retrying', err);
        this.schedule(this.retryDelay);
        this.retryDelay = Math.min(this.retryDelay * 2, 30000);
      }
      return false;
    }
  }

  close() {
    this.closed = true;
    clearTimeout(this.timer);
    this.timer = null;
  }
}
