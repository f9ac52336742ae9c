// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { hashText, type GlossaryTerm } from '../../store';
import { GlossaryPanel } from '../glossary/GlossaryPanel';
import { GlossaryTermEditSheet } from '../glossary/GlossaryTermEditSheet';
import { TranslationEditSheet } from './TranslationEditSheet';
import { termOverrideRecord, translationOverrideTarget, passageOverrideRecord } from './userOverrides';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const documentId = '5d1c8a4e-2f3b-4c5d-8e6f-7a8b9c0d1e2f';
const bookHash = hashText('book');
const blockId = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';

const kidney: GlossaryTerm = {
  termId: '00000000-0000-4000-8000-000000000001',
  documentId,
  sourceTerm: 'Kidney',
  targetTerm: '腎臟',
  domain: 'medical',
  sourceBlockIds: [blockId],
  createdAt: '2026-01-01T00:00:00Z',
};
const liver: GlossaryTerm = {
  ...kidney,
  termId: '00000000-0000-4000-8000-000000000002',
  sourceTerm: 'Liver',
  targetTerm: '肝臟',
  domain: undefined,
  definition: 'Largest gland',
  sourceBlockIds: [],
};

let root: Root;
let host: HTMLElement;

beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = '';
});

const text = () => document.body.textContent ?? '';
const button = (name: string) =>
  [...document.body.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name)!;

function type(element: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value')!.set!;
  act(() => {
    setter.call(element, value);
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function click(element: HTMLElement) {
  await act(async () => {
    element.click();
  });
}

describe('GlossaryPanel', () => {
  it('searches without case, marks personal renderings and their conflicts, and hands on the stored term', async () => {
    const override = termOverrideRecord({ term: { ...kidney, targetTerm: '舊譯名' }, documentHash: bookHash, value: '腰子' });
    const onEditTerm = vi.fn();
    const onSelectTerm = vi.fn();
    act(() =>
      root.render(
        <GlossaryPanel terms={[kidney, liver]} overrides={[override]} documentHash={bookHash} onEditTerm={onEditTerm} onSelectTerm={onSelectTerm} />,
      ),
    );
    expect(text()).toContain('腰子我的譯名模型已更新Kidney');
    expect(text()).toContain('原文位置未標記');
    await click(button('編輯譯名'));
    expect(onEditTerm).toHaveBeenCalledWith(kidney, override, true);
    await click(button('返回原文'));
    expect(onSelectTerm).toHaveBeenCalledWith(kidney);

    const search = host.querySelector<HTMLInputElement>('input[aria-label="搜尋術語"]')!;
    type(search, '  LARGEST ');
    expect(host.querySelectorAll('li')).toHaveLength(1);
    expect(text()).toContain('肝臟');
    type(search, 'pancreas');
    expect(text()).toContain('找不到「pancreas」');
  });
});

describe('GlossaryTermEditSheet', () => {
  it('saves the trimmed rendering, keeps the English on request and shows a failure', async () => {
    const onSave = vi.fn().mockRejectedValueOnce(new Error('disk')).mockResolvedValue(undefined);
    const onClose = vi.fn();
    act(() => root.render(<GlossaryTermEditSheet term={liver} onSave={onSave} onRestore={vi.fn()} onClose={onClose} />));
    expect(text()).toContain('原文位置未標記，無法猜測頁碼。');
    expect(button('使用目前模型譯名')).toBeUndefined();
    const field = document.body.querySelector<HTMLInputElement>('input')!;
    expect(field.value).toBe('肝臟');
    await click(button('保留英文'));
    expect(field.value).toBe('Liver');
    type(field, '   ');
    expect(button('儲存術語譯名').disabled).toBe(true);
    type(field, ' 肝 ');
    await click(button('儲存術語譯名'));
    expect(onSave).toHaveBeenCalledWith('肝');
    expect(text()).toContain('術語修訂尚未儲存，請再試一次。');
    expect(onClose).not.toHaveBeenCalled();
    await click(button('儲存術語譯名'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('with a revision against another model rendering shows the notice and offers the model rendering', async () => {
    const revision = termOverrideRecord({ term: { ...kidney, targetTerm: '舊譯名' }, documentHash: bookHash, value: '腰子' });
    const onRestore = vi.fn().mockResolvedValue(undefined);
    const onClose = vi.fn();
    act(() =>
      root.render(<GlossaryTermEditSheet term={kidney} revision={revision} onSave={vi.fn()} onRestore={onRestore} onClose={onClose} />),
    );
    expect(text()).toContain('模型譯名已更新；你的個人譯名仍保留，請核對後再決定。');
    expect(document.body.querySelector('input')!.value).toBe('腰子');
    expect(button('儲存我的譯名')).toBeDefined();
    await click(button('使用目前模型譯名'));
    expect(onRestore).toHaveBeenCalled();
    expect(onClose).toHaveBeenCalled();
  });
});

describe('TranslationEditSheet', () => {
  const response = (body: string) => ({
    sections: [{ heading: '一', body, evidence: [{ blockId, pageIndex: 4, excerpt: 'Source.' }] }],
  });

  it('starts from the model text and saves the reader’s text', async () => {
    const target = translationOverrideTarget(4, 0, response('AI 譯文'), 'zh-TW')!;
    const onSave = vi.fn().mockResolvedValue(undefined);
    act(() => root.render(<TranslationEditSheet target={target} onSave={onSave} onRestore={vi.fn()} onClose={vi.fn()} />));
    expect(text()).toContain('第 5 頁 · 只套用於這本書');
    const field = document.body.querySelector('textarea')!;
    expect(field.value).toBe('AI 譯文');
    type(field, '我的譯文');
    await click(button('儲存翻譯'));
    expect(onSave).toHaveBeenCalledWith('我的譯文');
  });

  it('shows the update notice when the model text changed since the edit, and resets for another target', async () => {
    const old = translationOverrideTarget(4, 0, response('舊 AI 譯文'), 'zh-TW')!;
    const revision = passageOverrideRecord({ documentId, documentHash: bookHash, target: old, value: '我的譯文' });
    const changed = translationOverrideTarget(4, 0, response('新 AI 譯文'), 'zh-TW')!;
    act(() => root.render(<TranslationEditSheet target={changed} revision={revision} onSave={vi.fn()} onRestore={vi.fn()} onClose={vi.fn()} />));
    expect(text()).toContain('AI 譯文已更新。仍保留你編輯的版本');
    expect(document.body.querySelector('textarea')!.value).toBe('我的譯文');
    expect(button('恢復 AI 譯文')).toBeDefined();

    const other = translationOverrideTarget(4, 0, response('另一段'), 'en')!;
    act(() => root.render(<TranslationEditSheet target={other} onSave={vi.fn()} onRestore={vi.fn()} onClose={vi.fn()} />));
    expect(document.body.querySelector('textarea')!.value).toBe('另一段');
    expect(text()).not.toContain('AI 譯文已更新');
  });
});
