// Markdown to safe DOM: markdown-it with raw HTML off, then DOMPurify.
// Relative links and images point into the conference's notes folder and
// are served by /assets. Images from other hosts are never fetched (the
// app stays offline and private); they are shown as links instead.
import MarkdownIt from 'markdown-it';
import DOMPurify from 'dompurify';
import { url } from './api.js';

const md = new MarkdownIt({ html: false, linkify: true, breaks: true, typographer: false });

const isExternal = (u) => /^[a-z][a-z0-9+.-]*:/i.test(u) || u.startsWith('//');

function assetUrl(slug, path) {
  const clean = path.replace(/^\.\//, '').split('#')[0];
  return url('/assets', { slug, path: decodeURIComponentSafe(clean) });
}

function decodeURIComponentSafe(s) {
  try { return decodeURIComponent(s); } catch { return s; }
}

// Task-list boxes ("- [ ] item") shown as read-only checkboxes.
md.core.ruler.after('inline', 'task_boxes', (state) => {
  const tokens = state.tokens;
  for (let i = 2; i < tokens.length; i++) {
    const inline = tokens[i];
    if (inline.type !== 'inline' || tokens[i - 1].type !== 'paragraph_open' || tokens[i - 2].type !== 'list_item_open') continue;
    const first = inline.children?.[0];
    const m = first && first.type === 'text' ? /^\[([ xX])\]\s+/.exec(first.content) : null;
    if (!m) continue;
    first.content = first.content.slice(m[0].length);
    const box = new state.Token('task_box', '', 0);
    box.meta = { done: m[1] !== ' ' };
    inline.children.unshift(box);
    tokens[i - 2].attrJoin('class', 'task');
  }
});
md.renderer.rules.task_box = (tokens, idx) =>
  `<input type="checkbox" disabled${tokens[idx].meta.done ? ' checked' : ''}> `;

md.renderer.rules.image = (tokens, idx, options, env, self) => {
  const t = tokens[idx];
  const src = t.attrGet('src') || '';
  const alt = self.renderInlineAsText(t.children || [], options, env);
  if (src.startsWith('data:image/')) return self.renderToken(tokens, idx, options);
  if (isExternal(src)) {
    return `<a href="${md.utils.escapeHtml(src)}" class="remote-image">${md.utils.escapeHtml(alt || 'image')} (remote image, not loaded)</a>`;
  }
  t.attrSet('src', env.slug ? assetUrl(env.slug, src) : src);
  t.attrSet('loading', 'lazy');
  return self.renderToken(tokens, idx, options);
};

const defaultLinkOpen = md.renderer.rules.link_open || ((tokens, idx, options, env, self) => self.renderToken(tokens, idx, options));
md.renderer.rules.link_open = (tokens, idx, options, env, self) => {
  const t = tokens[idx];
  const href = t.attrGet('href') || '';
  if (isExternal(href)) {
    t.attrSet('target', '_blank');
    t.attrSet('rel', 'noopener noreferrer');
  } else if (env.slug && !href.startsWith('#') && !href.startsWith('/')) {
    t.attrSet('href', assetUrl(env.slug, href));
    t.attrSet('target', '_blank');
  }
  return defaultLinkOpen(tokens, idx, options, env, self);
};

DOMPurify.addHook('afterSanitizeAttributes', (node) => {
  if (node.tagName === 'IMG') {
    const src = node.getAttribute('src') || '';
    if (!(src.startsWith('/assets?') || src.startsWith('data:image/'))) node.removeAttribute('src');
  }
  if (node.tagName === 'A' && node.getAttribute('target') === '_blank') node.setAttribute('rel', 'noopener noreferrer');
});

const PURIFY = { ADD_ATTR: ['target', 'loading'], FORBID_TAGS: ['style', 'form'], FORBID_ATTR: ['style'] };

export function renderMarkdown(text, { slug } = {}) {
  const html = md.render(text || '', { slug });
  return DOMPurify.sanitize(html, PURIFY);
}

// Puts sanitised Markdown into an element; shows `empty` when there is none.
export function renderInto(el, text, { slug, empty = '' } = {}) {
  if (!(text || '').trim()) {
    el.textContent = empty;
    el.classList.add('is-empty');
    return el;
  }
  el.classList.remove('is-empty');
  el.innerHTML = renderMarkdown(text, { slug });
  return el;
}

export function renderInline(text) {
  return DOMPurify.sanitize(md.renderInline(text || ''), PURIFY);
}
