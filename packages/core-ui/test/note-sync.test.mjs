// The note's save and merge rules, without a browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NoteSync } from '../src/note-sync.js';

const sections = (over = {}) => ({
  'Human notes': '', Summary: '', Research: '', 'AI notes': '', Transcript: '', Actions: '', Links: '', Scratchpad: '', Private: '', ...over,
});

function harness(disk, { saveImpl } = {}) {
  const log = { saves: [], notices: [], changed: [] };
  const sync = new NoteSync({
    delay: 1_000_000,
    load: async () => ({ sections: { ...disk.sections }, mtime: disk.mtime }),
    save: saveImpl || (async (payload) => {
      log.saves.push(payload);
      Object.assign(disk.sections, payload);
      disk.mtime += 1;
      return { ok: true, mtime: disk.mtime, links: disk.sections.Links };
    }),
    onNotice: (m) => log.notices.push(m),
    onSection: (n, t, how) => log.changed.push([n, how]),
  });
  sync.reset({ sections: { ...disk.sections }, mtime: disk.mtime });
  return { sync, log };
}

test('merging the file into local edits', async (t) => {
  const cases = [
    // [section, base, local edit (null: untouched), file now, expected local, notice?]
    ['Actions', '- [ ] a', null, '- [ ] a\n- [ ] b', '- [ ] a\n- [ ] b', false],
    ['Actions', '- [ ] a', '- [ ] a\n- [ ] mine', '- [ ] a\n- [ ] theirs', '- [ ] a\n- [ ] mine\n- [ ] theirs', false],
    ['Actions', '', '- [ ] mine', '- [ ] theirs', '- [ ] mine\n- [ ] theirs', false],
    ['Transcript', 'one', 'one\n\nmine  ', 'one\n\ntwo', 'one\n\nmine\n\ntwo', false],
    ['Scratchpad', 'draft', 'draft v2', 'rewritten', 'draft v2', true],
    ['Scratchpad', 'draft', 'same', 'same', 'same', false],
    ['Summary', 'old', null, 'new summary', 'new summary', false],
  ];
  for (const [name, base, mine, theirs, want, notice] of cases) {
    await t.test(`${name}: ${JSON.stringify(mine)} vs ${JSON.stringify(theirs)}`, () => {
      const disk = { sections: sections({ [name]: base }), mtime: 1 };
      const { sync, log } = harness(disk);
      if (mine !== null) sync.set(name, mine);
      sync.merge({ sections: sections({ [name]: theirs }), mtime: 2 });
      sync.close();
      assert.equal(sync.get(name), want);
      assert.equal(log.notices.length > 0, notice);
      assert.equal(sync.base[name], theirs, 'the file is the new base');
    });
  }
});

test('a save sends only edited sections, after taking in what others wrote', async () => {
  const disk = { sections: sections({ 'Human notes': 'old', Actions: '- [ ] a' }), mtime: 1 };
  const { sync, log } = harness(disk);
  sync.set('Human notes', 'new text');
  disk.sections.Actions = '- [ ] a\n- [ ] appended by the server';
  disk.sections.Research = 'agent research';
  assert.equal(await sync.flush(), true);
  sync.close();
  assert.deepEqual(log.saves, [{ 'Human notes': 'new text' }]);
  assert.equal(sync.get('Actions'), '- [ ] a\n- [ ] appended by the server');
  assert.equal(sync.get('Research'), 'agent research');
  assert.equal(sync.state, 'saved');
  assert.equal(sync.mtime, 2);
});

test('harvested links replace Links unless the user edited Links meanwhile', async (t) => {
  for (const [editLinksDuringSave, want] of [[false, '- https://x.io'], [true, '- typed while saving']]) {
    await t.test(editLinksDuringSave ? 'edited' : 'untouched', async () => {
      const disk = { sections: sections(), mtime: 1 };
      let sync;
      ({ sync } = harness(disk, {
        saveImpl: async () => {
          if (editLinksDuringSave) sync.value.Links = '- typed while saving';
          return { ok: true, mtime: 5, links: '- https://x.io' };
        },
      }));
      sync.set('Human notes', 'see x.io');
      await sync.flush();
      sync.close();
      assert.equal(sync.get('Links'), want);
      assert.equal(sync.base.Links, '- https://x.io');
    });
  }
});

test('failures: transient ones are retried, refusals stop', async (t) => {
  for (const [status, state] of [[0, 'retrying'], [500, 'retrying'], [404, 'failed'], [403, 'failed']]) {
    await t.test(`status ${status}`, async () => {
      const disk = { sections: sections(), mtime: 1 };
      const { sync, log } = harness(disk, { saveImpl: async () => { throw Object.assign(new Error('no'), { status }); } });
      sync.set('Scratchpad', 'x');
      assert.equal(await sync.flush(), false);
      assert.equal(sync.state, state);
      assert.equal(sync.timer !== null, state === 'retrying', 'a retry is scheduled only for transient failures');
      assert.deepEqual(sync.dirty(), ['Scratchpad']);
      sync.close();
      assert.equal(log.saves.length, 0);
    });
  }
});
