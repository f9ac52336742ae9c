import { useRef } from 'react';
import { BrandLink } from '../chrome/BrandLink';
import { FLOW_CHROME } from '../../reader';
import { compactTitle } from './shellInput';
import { useHeaderBlockSize } from './useHeaderBlockSize';

export interface ShellHeaderProps {
  /** The open book's title, or none on the home screen. */
  title: string | undefined;
  pageMode: boolean;
  pageIndex: number;
  pageCount: number;
  accountLabel: string | undefined;
  workspaceAvailable: boolean;
  onReturnToShelf(): void;
  onToggleMode(): void;
  onOpenTools(): void;
  onOpenAccount(): void;
  onOpenSettings(): void;
  onOpenWorkspace(): void;
}

/** The top bar: brand link, the way back to the shelf, the open book's title and modes, account and settings. */
export function ShellHeader(props: ShellHeaderProps) {
  const header = useRef<HTMLElement>(null);
  useHeaderBlockSize(header);
  const bookOpen = props.title !== undefined;
  const barClass = !bookOpen ? 'landing-top-bar' : props.pageMode ? 'document-bar' : 'chapter-reading-bar';
  return (
    // In chapter reading the bar is part of the reading chrome that the flow hides while the reader
    // scrolls on, and is inert while hidden.
    <header ref={header} className={`top-bar ${barClass}`} {...(bookOpen && !props.pageMode ? { [FLOW_CHROME]: '' } : {})}>
      {bookOpen && !props.pageMode ? (
        <div className="mobile-reading-topbar">
          <button type="button" onClick={props.onReturnToShelf}>
            回到書櫃
          </button>
          <span className="mobile-reading-title">{compactTitle(props.title!)}</span>
          <span className="mobile-reading-position">
            {props.pageIndex + 1} / {props.pageCount}
          </span>
          <button type="button" aria-label="閱讀工具" onClick={props.onOpenTools}>
            工具
          </button>
        </div>
      ) : null}
      <BrandLink onHome={props.onReturnToShelf} />
      {bookOpen ? (
        <button type="button" className="back-to-shelf" onClick={props.onReturnToShelf}>
          回到書櫃
        </button>
      ) : null}
      <div className="top-bar-actions">
        {!bookOpen && props.workspaceAvailable ? (
          <button type="button" onClick={props.onOpenWorkspace}>
            本機文件
          </button>
        ) : null}
        {bookOpen ? (
          <>
            <span className="top-bar-title">{props.title}</span>
            <button type="button" onClick={props.onToggleMode}>
              {props.pageMode ? '章節閱讀' : '逐頁閱讀'}
            </button>
            <button type="button" onClick={props.onOpenTools}>
              閱讀工具
            </button>
          </>
        ) : null}
        <button type="button" aria-label="個人帳號與登入" title={props.accountLabel ? `帳號：${props.accountLabel}` : '登入 / 會員帳號'} onClick={props.onOpenAccount}>
          {props.accountLabel ?? '登入'}
        </button>
        <button type="button" aria-label="閱讀設定" title="閱讀設定" onClick={props.onOpenSettings}>
          設定
        </button>
      </div>
    </header>
  );
}
