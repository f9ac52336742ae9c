// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { createTranslationStandIn, faults } from '../../../tools/stand-in/translationStandIn';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { capturedMediaWarning, createCapturedArticleDocument } from './capturedArticle';

function setup() {
  const standIn = createTranslationStandIn();
  const client = createAgentApiClient({ baseURL: 'https://agent.quillmere.test', getAccessToken: async () => 'token', fetcher: standIn.fetch });
  return { standIn, client };
}

const prose =
  'This paragraph carries enough ordinary prose for the content extractor to accept it as the body of an article, sentence after sentence, clause after clause.';
const articleHtml = (extra = '') =>
  `<html><head><title>Field notes</title></head><body><article><h1>Field notes</h1><p>${prose}</p><p>${prose}<br>Second line.</p>${extra}</article></body></html>`;

async function capture(body: Record<string, unknown>) {
  const { standIn, client } = setup();
  const reply = { url: 'https://news.example.test/a', capturedAt: '2026-03-01T10:00:00Z', contentType: 'text/html; charset=utf-8', html: articleHtml(), ...body };
  standIn.script({ endpoint: 'article' }, faults.raw(JSON.stringify(reply)));
  return createCapturedArticleDocument(await client.importArticle('https://news.example.test/a'));
}

describe('createCapturedArticleDocument', () => {
  it('turns the stand-in capture into an article with a url locator, and the same capture twice into the same ids', async () => {
    const { client } = setup();
    const first = createCapturedArticleDocument(await client.importArticle('https://news.example.test/story'));
    const again = createCapturedArticleDocument(await client.importArticle('https://news.example.test/story'));
    expect(first.sourceLocator).toMatchObject({ kind: 'url', url: 'https://news.example.test/story' });
    expect(first.title).toBe('Stand-in article from news.example.test');
    expect(first.sections[0].blocks.map((b) => b.text)).toContain('First point');
    expect(first.warnings).toBeUndefined();
    expect(again.sections).toEqual(first.sections);
  });

  it('keeps a line break for br, a blank line between blocks, and carries the media warning only when the page held media', async () => {
    const plain = await capture({});
    expect(plain.sourceText).toContain(`${prose}\nSecond line.`);
    expect(plain.sections[0].blocks.length).toBeGreaterThanOrEqual(2);
    const withImage = await capture({ html: articleHtml('<img src="https://tracker.test/x.png" onerror="alert(1)">') });
    expect(withImage.warnings).toEqual([capturedMediaWarning]);
    expect(withImage.sourceText).not.toContain('tracker');
  });

  it('keeps a plain-text capture unchanged and titles it by host name', async () => {
    const text = 'Line one\r\n\r\nLine two';
    const document = await capture({ contentType: 'TEXT/PLAIN;charset=utf-8', html: text });
    expect(document).toMatchObject({ sourceText: text, title: 'news.example.test', sourceLocator: { kind: 'url' } });
  });

  it.each([
    ['an http address', { url: 'http://news.example.test/a' }, '文章來源資料無效。'],
    ['an address with a user name', { url: 'https://reader@news.example.test/a' }, '文章來源資料無效。'],
    ['an address that does not parse', { url: 'not an address' }, '文章來源資料無效。'],
    ['a capture time that is no date', { capturedAt: 'yesterday' }, '文章來源資料無效。'],
    ['a media type of images', { contentType: 'image/png' }, '來源不是文章文字。'],
    ['a page whose only text is a script', { html: '<body><script>document.write("text")</script><p> </p></body>' }, '無法辨識文章正文，請開啟來源後貼上原文。'],
    ['a page of 19,997 elements, 20,001 with the document\'s own', { html: articleHtml('<span>x</span>'.repeat(19_997 - 5)) }, '文章結構過大，請改貼需要閱讀的段落。'],
  ])('refuses %s', async (_, body, message) => {
    await expect(capture(body)).rejects.toThrow(message);
  });

  it('reads a page of exactly 20,000 elements with the document\'s own', async () => {
    const document = await capture({ html: articleHtml('<span>x</span>'.repeat(19_996 - 5)) });
    expect(document.sourceText).toContain(prose);
  });
});
