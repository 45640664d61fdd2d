// Action items are checkbox lines; these helpers read and rewrite them in
// place so that every other line of a section stays as the user wrote it.

const ACTION_LINE = /^(\s*[-*]\s+\[)([ xX])(\]\s+)(.*)$/;

// Items with their line index, in order; a box without text is no item.
export function parseItems(text) {
  const items = [];
  (text || '').split('\n').forEach((line, i) => {
    const m = ACTION_LINE.exec(line);
    if (m && m[4].trim()) items.push({ line: i, text: m[4].trim(), done: m[2] !== ' ' });
  });
  return items;
}

export function setDone(text, lineIndex, done) {
  const lines = (text || '').split('\n');
  const m = ACTION_LINE.exec(lines[lineIndex] ?? '');
  if (!m) throw new Error('That line is no longer an action item.');
  lines[lineIndex] = m[1] + (done ? 'x' : ' ') + m[3] + m[4];
  return lines.join('\n');
}

export function addItem(text, item) {
  const body = item.trim();
  if (!body) return text;
  const line = body.startsWith('- [') ? body : `- [ ] ${body}`;
  const base = (text || '').replace(/\s+$/, '');
  return base ? `${base}\n${line}` : line;
}

export function removeItem(text, lineIndex) {
  const lines = (text || '').split('\n');
  lines.splice(lineIndex, 1);
  return lines.join('\n');
}
